/*
 * Draws movie frames or the current picture in the main window, reads the pixels back and writes
 * them as PNM images. dumpMovie drives the longer path: it sets the view for currentFrame,
 * renders, takes the pixels from readScreen or from frameBytes, swaps, and hands them to
 * dumpFrame, which names the file, writes it and may run gzip on it. dumpScreen takes a single
 * picture through readImg and write_pnm instead. Both make the main window current before any GL
 * call and give the earlier window back afterwards. They work on the viewer's global state, and
 * dumpMovie leaves currentFrame where its loop stopped.
 */
#include "tools/kelvanor/core/dump.h"

#include "foundation/fatal.h"
#include "foundation/image.h"
#include "foundation/mapfile.h"
#include "foundation/pnm.h"
#include "movie/movierecord.h"
#include "platform/process.h"
#include "tools/kelvanor/core/frameloop.h"
#include "tools/kelvanor/core/view.h"
#include "tools/kelvanor/core/viewerstate.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Widest row that fits the stack buffer of myUpsidedownImage (2048 * 3 = 6144 bytes); wider images
// take their row buffer from the heap.
constexpr int kRowBufferPixels = 2048;

// Room for any movie file head, a frame number and the suffix.
constexpr int kFrameNameSize = kNameSize + 32;

// Makes the main window current and gives back the window that was current before.
int enterMainWindow()
{
    // GLUT answers 0 when no window is current; leaveMainWindow then has nothing to restore and
    // the main window stays current.
    int previous = glutGetWindow();
    if (mainWindow > 0 && previous != mainWindow)
        glutSetWindow(mainWindow);
    return previous;
}

void leaveMainWindow(int previous)
{
    if (previous > 0 && previous != glutGetWindow())
        glutSetWindow(previous);
}

}  // namespace

// Works in place with one spare row. OpenGL delivers the bottom row first while image files start
// at the top, so readScreen ends with this call.
void myUpsidedownImage(unsigned char* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 1)
        return;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    unsigned char fixedRow[kRowBufferPixels * 3];
    unsigned char* row = fixedRow;
    if (width > kRowBufferPixels) {
        row = static_cast<unsigned char*>(std::malloc(rowBytes));
        if (!row) {
            std::fprintf(stderr, "myUpsidedownImage : Not enough memory to allocate for buf!\n\n");
            fatalExit(1);
        }
    }
    // Stops at the middle: with height 5, rows 0 and 4 and rows 1 and 3 change places, and row 2
    // stays.
    for (int i = 0; i < height / 2; ++i) {
        unsigned char* a = pixels + rowBytes * i;
        unsigned char* b = pixels + rowBytes * (height - 1 - i);
        std::memcpy(row, a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row, rowBytes);
    }
    if (row != fixedRow)
        std::free(row);
}

void readScreen(GLenum buffer, int x, int y, int width, int height, unsigned char* pixels)
{
    // The GL defaults stand in should a query fail and write nothing.
    GLint readBuffer = GL_BACK, packAlignment = 4;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glReadBuffer(buffer);
    // With the default alignment of 4, a row of 5 pixels (15 bytes) would be padded to 16, which
    // would overrun a width * height * 3 buffer and break the row arithmetic of the flip.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    // Pixel store and read buffer are context state, so the former values go back for other code
    // that reads pixels.
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glReadBuffer(static_cast<GLenum>(readBuffer));
    myUpsidedownImage(pixels, width, height);
}

bool frameFileName(char* out, std::size_t size, const char* header, int frameNumber)
{
    int n = std::snprintf(out, size, "%s.%04d.pnm", header, frameNumber);
    // snprintf returns the length the whole name needs without its terminator, so n == size is
    // already cut. "a" with frame 7 gives "a.0007.pnm", 10 characters, and needs size 11.
    return n >= 0 && static_cast<std::size_t>(n) < size;
}

std::string gzipPathArgument(const char* name)
{
    std::string arg = name ? name : "";
    if (!arg.empty() && arg[0] == '-')
        arg.insert(0, "./");
    return arg;
}

bool gzipFile(const char* name)
{
    const std::string path = gzipPathArgument(name);
    std::printf("Run [gzip %s]\n", path.c_str());
    // The child writes to the same streams: what was printed so far comes first.
    std::fflush(stdout);
    std::fflush(stderr);
    ProgramStatus status = platformRunProgram({"gzip", path});
    // The meaning of value follows the outcome: an exit status, a signal number, or an errno code
    // for strerror.
    switch (status.outcome) {
    case ProgramOutcome::Exited:
        if (status.value == 0)
            return true;
        std::fprintf(stderr, "Err : gzip ended with status %d on [%s]\n", status.value, path.c_str());
        break;
    case ProgramOutcome::Signalled:
        std::fprintf(stderr, "Err : gzip was ended by signal %d on [%s]\n", status.value, path.c_str());
        break;
    case ProgramOutcome::NotStarted:
        std::fprintf(stderr, "Err : gzip could not be started for [%s]: %s\n", path.c_str(),
                     std::strerror(status.value));
        break;
    case ProgramOutcome::WaitFailed:
        std::fprintf(stderr, "Err : gzip's end is unknown for [%s]: %s\n", path.c_str(),
                     std::strerror(status.value));
        break;
    }
    return false;
}

void dumpFrame(const char* header, int frameNumber, const unsigned char* pixels, int width, int height,
               bool numbered)
{
    // A missing header only skips the frame, unlike a failed write, which ends the process.
    if (!header || header[0] == '\0') {
        std::fprintf(stderr, "Err (dumpFrame): header is null.\n");
        return;
    }
    char numberedName[kFrameNameSize];
    const char* name = header;
    if (numbered) {
        if (!frameFileName(numberedName, sizeof numberedName, header, frameNumber)) {
            // A name that does not fit would be cut to another file's name.
            std::fprintf(stderr, "Err : writing to [%s.%04d.pnm]\n", header, frameNumber);
            fatalExit(1);
        }
        name = numberedName;
        std::printf("write frame to [%s]\n", name);
    }
    // Null pixels or an empty size count as a failed write. writePNM reports success as 1, whereas
    // write_pnm in dumpScreen reports it as 0.
    const bool written = pixels && width > 0 && height > 0 &&
                         writePNM(name, "P6", width, height, 255, pixels) == 1;
    // The result is not used: a gzip failure is reported by gzipFile but does not stop a movie
    // dump.
    if (gzipDumps)
        gzipFile(name);
    if (!written) {
        std::fprintf(stderr, "Err : writing to [%s]\n", name);
        fatalExit(1);
    }
}

void dumpMovie(int quiet)
{
    if (!theMovie)
        return;
    const int previous = enterMainWindow();

    // The frame is read at the size of the drawing area it was drawn into, which is
    // windowWidth x windowHeight once the window has its size.
    std::vector<unsigned char> buffer;
    int bufferWidth = 0, bufferHeight = 0;
    // Allocates again only when the size changes. The recorded size is updated after the
    // allocation succeeded, so it matches the buffer.
    auto sizeBuffer = [&](int w, int h) {
        if (w == bufferWidth && h == bufferHeight && !buffer.empty())
            return true;
        try {
            buffer.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0);
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "Err: failed to allocate buffer for movie making.\n\n");
            return false;
        }
        bufferWidth = w;
        bufferHeight = h;
        return true;
    };
    // Claims the memory before the first frame is drawn; a window without a size yet counts as 1 x
    // 1.
    if (!sizeBuffer(windowWidth > 0 ? windowWidth : 1, windowHeight > 0 ? windowHeight : 1)) {
        leaveMainWindow(previous);
        return;
    }

    const int numFrames = theMovie->getNumFrames();
    const double step = doubleFrameRate ? 0.5 : 1.0;
    // i numbers the files and currentFrame is the place in the movie; both advance once per turn,
    // the latter by step.
    int i = frameSkip;
    // File i holds frame i * step, so that a run that skips ahead writes the same files as a
    // whole run (with "-double" an odd skip is a half frame).
    currentFrame = frameSkip * step;
    // The 0.6 makes the last whole frame the end for both steps: with 10 frames the limit is 9.4,
    // so 9.0 is written and 9.5 is not.
    while (currentFrame < numFrames - 0.6) {
        if (!quiet) {
            std::fprintf(stderr, "- dumping to [%d] ... ", i + frameNumOffset);
            std::fflush(stderr);
        }
        ViewRecord view = movieViewOrDefault(currentFrame);
        setView(&view);
        renderDisplayFrame();
        if (verbose)
            std::fprintf(stderr, "Dump Frame %d + %d\n", i, frameNumOffset);

        // Read before the swap: after it the back buffer is undefined and the front buffer
        // reads black on some drivers.
        const unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Without jitter the picture is read from the back buffer. Otherwise the finished image is
        // in frameBytes, with its own size.
        if (jitterSize <= 1 || !jitterTable) {
            GLint viewport[4];
            glGetIntegerv(GL_VIEWPORT, viewport);
            // The viewport is asked for on each frame, so a window resized during the dump gets a
            // buffer that fits. A failed allocation leaves through the window restore below.
            if (!sizeBuffer(viewport[2], viewport[3]))
                break;
            readScreen(GL_BACK, viewport[0], viewport[1], viewport[2], viewport[3], buffer.data());
            pixels = buffer.data();
            w = viewport[2];
            h = viewport[3];
        } else {
            pixels = frameBytes;
            w = accumWidth;
            h = accumHeight;
        }
        glutSwapBuffers();
        // The pixels are in client memory by now, so the swap cannot change them.
        dumpFrame(movieFileHead, i + frameNumOffset, pixels, w, h, true);

        ++i;
        currentFrame += step;
        if (!quiet)
            std::fprintf(stderr, "done.\n");
    }
    leaveMainWindow(previous);
}

void dumpScreen(const char* name, GLenum buffer)
{
    const int previous = enterMainWindow();
    GLint viewport[4];
    // These sizes go into the file's header below, so the image from readImg must cover the same
    // viewport.
    glGetIntegerv(GL_VIEWPORT, viewport);
    unsigned char* pixels = nullptr;
    if (buffer == GL_FRONT) {
        renderDisplayFrame();
        pixels = readImg(GL_BACK, -1, -1, -1, -1);
        glutSwapBuffers();
    } else {
        pixels = readImg(buffer, -1, -1, -1, -1);
    }
    leaveMainWindow(previous);

    char numberedName[64];
    if (!name) {
        std::snprintf(numberedName, sizeof numberedName, "screen.%04d.pnm", screenDumpCount);
        // Counted before the write, so a failed dump uses up its number too.
        ++screenDumpCount;
        name = numberedName;
    }
    if (pixels && write_pnm(name, viewport[2], viewport[3], 3, pixels) == 0)
        std::fprintf(stderr, "Screen dumped to file [%s].\n", name);
    else
        std::fprintf(stderr, "Faled to dump screen to file [%s].\n", name);
    // The image utilities allocate with the standard pair in the viewer.
    std::free(pixels);
}
