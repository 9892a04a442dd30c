/*
 * Compares the registered photo with the drawn stars and measures star sizes in the photo.
 * computeImageDiff draws photo and stars in turn into the back buffer, reads the examine windows
 * back and leaves area-weighted errors in the totals. exportImageDiff writes the pixels kept from
 * that run, so it has to come later. jitterTexCoord takes one search step per call and scores it
 * by the totals, which must be recomputed between calls. measureStars reads the whole photo once,
 * then projects each star into it with the current matrices, finds its centre and takes its width
 * at half brightness.
 */
#include "tools/kelvanor/core/measurement.h"

#include "foundation/helpers.h"
#include "foundation/image.h"
#include "foundation/mapfile.h"
#include "foundation/pnm.h"
#include "foundation/textline.h"
#include "foundation/vec.h"
#include "platform/msgbox.h"
#include "starlist/starlist.h"
#include "tools/kelvanor/core/actions.h"
#include "tools/kelvanor/core/picked.h"
#include "tools/kelvanor/core/registration.h"
#include "tools/kelvanor/core/scene.h"
#include "tools/kelvanor/core/viewerstate.h"
#include "tools/kelvanor/panel/panel.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The panel shows the totals' texts; they are followed by its re-synchronisation, as are the
// coordinates the search changes.
//
// The pixel buffers of the examine windows come from the image utilities, which use the
// standard allocator in the viewer; they are released with std::free, as the scene does.

namespace {

constexpr int kListLineSize = 1024;                 // lines of a list of stars to measure
constexpr int kOutNameSize = kPanelTextSize + 64;   // a panel text and a suffix

// The state of the texture-coordinate search between frames.
struct JitterSearch {
    int trial = 0;
    // Lowest summed error so far; best holds the six coordinates that gave it, in the order of
    // kSearchCoords.
    double bestError = 0.0;
    double best[6] = {};
    // Largest change, up or down, that one move makes to a coordinate.
    double step[6] = {};
};
JitterSearch g_search;

// Pointers to the shared coordinates, so a write through them changes the registration's input
// directly.
float* const kSearchCoords[6] = {&corrU1, &corrV1, &corrU2, &corrV2, &corrU3, &corrV3};

void notice(const char* text) { showMessageBox(text, MessageIcon::Warning); }

// The examine windows and a registered photo, or a notice.
bool windowsAndPhotoReady()
{
    if (numExamineWindows < 1) {
        notice("Please specify Examine window first.");
        return false;
    }
    if (!imageRegistered) {
        notice("Please register an image first.");
        return false;
    }
    return true;
}

// Caps the count so that the loops over examineWindows stop at kMaxExamineWindows, whatever
// numExamineWindows holds.
int windowCount() { return numExamineWindows < kMaxExamineWindows ? numExamineWindows : kMaxExamineWindows; }

// The photo at full opacity, without the registration marks.
void renderPhotoOnly()
{
    // Both settings are shared state, so they are put back once the photo is drawn.
    const int savedImage = showImage, savedLabels = showRegLabels;
    showImage = 1;
    showRegLabels = 0;
    drawRegisteredImage(1.0f);
    showImage = savedImage;
    showRegLabels = savedLabels;
}

// The pixels inside a window's frame, w x h whatever part of it lies outside the drawing area
// (that part reads undefined colours); null for an empty rectangle.
unsigned char* readWindowPixels(const DragRect& r)
{
    if (r.w < 1 || r.h < 1)
        return nullptr;
    // GL counts rows from the bottom: the frame's top row y is row windowHeight - 1 - y.
    int x = r.x, y = windowHeight - r.y - r.h;
    // With windowHeight 600, r.y 100 and r.h 50, y is 450 and GL rows 450 to 499 are read. A
    // negative origin moves to 0 but the size stays, so the buffer still matches the rectangle's w
    // x h.
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    return readImg(GL_BACK, x, y, r.w, r.h);
}

// Takes ownership of pixels and frees the old buffer. Null is fine on either side, but pixels must
// not be the buffer already in the slot.
void replace(unsigned char** slot, unsigned char* pixels)
{
    std::free(*slot);
    *slot = pixels;
}

bool inImage(int x, int y, int w, int h) { return x >= 0 && x < w && y >= 0 && y < h; }

// Does no range check, so callers keep x and y inside the image. A fourth channel is ignored, and
// the size_t product avoids int overflow in large images.
int valueAt(const unsigned char* img, int w, int comp, int x, int y, const double bg[])
{
    return pixelAboveBackground(img + (static_cast<std::size_t>(y) * w + x) * comp, comp < 3 ? comp : 3, bg);
}

// Distance from (cx, cy) along (dx, dy) to where the value falls below half, interpolated
// between the last pixel at or above half and the first below it. A walk that reaches the
// border first ends at the last pixel inside; a centre already below half gives 0.
double edgeDistance(const unsigned char* img, int w, int h, int comp, int cx, int cy, int dx, int dy, double half,
                    const double bg[])
{
    double prev = valueAt(img, w, comp, cx, cy, bg);
    int x = cx, y = cy;
    for (int s = 1;; ++s) {
        x += dx;
        y += dy;
        // s - 1 steps were still inside the image.
        if (!inImage(x, y, w, h))
            return s - 1;
        const double v = valueAt(img, w, comp, x, y, bg);
        if (v < half) {
            // From the second step on prev is at least half, so this holds only when the start and
            // its first neighbour are both dim.
            if (prev < half)
                return s - 1;
            // With half 50 and values 100, 80, 30 the walk stops at s = 2 and returns 2 - (50 -
            // 30) / (80 - 30) = 1.6.
            return s - (half - v) / (prev - v);
        }
        prev = v;
    }
}

double clampValue(double x, double lo, double hi) { return x < lo ? lo : x > hi ? hi : x; }

}  // namespace

int pixelAboveBackground(const unsigned char* pixel, int n, const double bg[])
{
    int sum = 0;
    for (int c = 0; c < n; ++c) {
        // A channel darker than the background adds nothing instead of cancelling another. Pixel
        // (100, 50, 20) over (40, 60, 10.5) gives 60 + 0 + 9 = 69, and so 23.
        const double d = pixel[c] - bg[c];
        if (d > 0.0)
            sum += static_cast<int>(d);
    }
    return sum / 3;
}

int windowBrightness(const unsigned char* img, int w, int h, int comp, int cx, int cy, int r, const double bg[])
{
    // The square of side 2r + 1 is cut at the image border, so near an edge fewer pixels are
    // summed.
    const int x0 = cx - r > 0 ? cx - r : 0, x1 = cx + r < w - 1 ? cx + r : w - 1;
    const int y0 = cy - r > 0 ? cy - r : 0, y1 = cy + r < h - 1 ? cy + r : h - 1;
    int sum = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            sum += valueAt(img, w, comp, x, y, bg);
    return sum;
}

void localMeanColor(const unsigned char* img, int w, int h, int comp, int cx, int cy, int halfSize, double out[3])
{
    const int x0 = cx - halfSize > 0 ? cx - halfSize : 0, x1 = cx + halfSize < w - 1 ? cx + halfSize : w - 1;
    const int y0 = cy - halfSize > 0 ? cy - halfSize : 0, y1 = cy + halfSize < h - 1 ? cy + halfSize : h - 1;
    double sum[3] = {0.0, 0.0, 0.0};
    long count = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const unsigned char* p = img + (static_cast<std::size_t>(y) * w + x) * comp;
            // Images with fewer than three channels repeat their last one, so a grey image yields
            // three equal means.
            for (int c = 0; c < 3; ++c)
                sum[c] += p[c < comp ? c : comp - 1];
            ++count;
        }
    // A square wholly outside the image has no pixels and gives black instead of a division by
    // zero.
    for (int c = 0; c < 3; ++c)
        out[c] = count > 0 ? sum[c] / count : 0.0;
}

double measureStarSize(const unsigned char* img, int w, int h, int comp, int cx, int cy, int peak,
                       const double bg[3])
{
    // peak comes from the caller and may belong to a neighbouring pixel, as it does in
    // measureStars.
    if (peak <= 0 || !inImage(cx, cy, w, h))
        return 0.0;
    // Halved as a double, so a peak of 25 gives a threshold of 12.5.
    const double half = peak / 2.0;
    const double left = edgeDistance(img, w, h, comp, cx, cy, -1, 0, half, bg);
    const double right = edgeDistance(img, w, h, comp, cx, cy, 1, 0, half, bg);
    const double up = edgeDistance(img, w, h, comp, cx, cy, 0, -1, half, bg);
    const double down = edgeDistance(img, w, h, comp, cx, cy, 0, 1, half, bg);
    const double H = left + right, V = up + down;
    // Widths that differ by more than 2 pixels are not averaged, since the longer may run into a
    // neighbouring star: 10 and 6 give 6, while 7 and 6 give 6.5.
    if (std::fabs(V - H) > 2.0)
        return H < V ? H : V;
    return (H + V) / 2.0;
}

void findStarCenter(const unsigned char* img, int w, int h, int comp, double x, double y, const double bg[3],
                    int* cx, int* cy)
{
    // Rounds to the nearest pixel and pulls points outside the image onto its border, so the reads
    // below stay in range.
    int px = static_cast<int>(clampValue(x + 0.5, 0.0, w - 1));
    int py = static_cast<int>(clampValue(y + 0.5, 0.0, h - 1));
    int best = windowBrightness(img, w, h, comp, px, py, 2, bg);
    const int peak = valueAt(img, w, comp, px, py, bg);
    // Half the star's width, cut to whole pixels and at least 1: a size of 7.4 gives 3.
    int r = static_cast<int>(measureStarSize(img, w, h, comp, px, py, peak, bg)) / 2;
    if (r < 1)
        r = 1;
    static const int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // Climbs one pixel at a time to the brightest of the four neighbours. A move needs a strictly
    // greater sum, so best keeps rising, the walk cannot circle and it ends; on an even patch it
    // stays put.
    for (;;) {
        int nx = px, ny = py;
        bool moved = false;
        for (const auto& s : kSteps) {
            const int tx = px + s[0], ty = py + s[1];
            if (!inImage(tx, ty, w, h))
                continue;
            const int b = windowBrightness(img, w, h, comp, tx, ty, r, bg);
            if (b > best) {
                best = b;
                nx = tx;
                ny = ty;
                moved = true;
            }
        }
        if (!moved)
            break;
        px = nx;
        py = ny;
    }
    *cx = px;
    *cy = py;
}

// The pointers become null, so a second call frees nothing and the comparison and the export see
// an empty window.
void releaseExamineWindowPixels(ExamineWindow& w)
{
    std::free(w.modelPixels);
    std::free(w.photoPixels);
    std::free(w.diffPixels);
    w.modelPixels = w.photoPixels = w.diffPixels = nullptr;
}

void computeImageDiff(double logScale, int starFlags, int viewportW, int viewportH, float cutoff)
{
    if (!windowsAndPhotoReady())
        return;
    const int n = windowCount();

    renderPhotoOnly();
    for (int i = 0; i < n; ++i) {
        ExamineWindow& win = examineWindows[i];
        replace(&win.photoPixels, readWindowPixels(win.rect));
        // The size is stored with the pixels because the rectangle may change before the export
        // uses them.
        win.pixelsW = win.rect.w;
        win.pixelsH = win.rect.h;
    }
    // Otherwise the photo would still lie behind the stars in the model's pixels.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (starList) {
        if (panelEnabled)
            starList->drawStars(logScale, starFlags, viewportW, viewportH);
        else
            starList->drawStars(logScale, starFlags, -1, -1);
    }
    // Reads the same rectangles as for the photo, so each pair of buffers has equal dimensions.
    // Without a star list the model is the cleared background.
    for (int i = 0; i < n; ++i)
        replace(&examineWindows[i].modelPixels, readWindowPixels(examineWindows[i].rect));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    double area = 0.0, rms[3] = {0.0, 0.0, 0.0}, snr[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i) {
        ExamineWindow& win = examineWindows[i];
        // Null pixels come, for one, from an empty rectangle; such a window has no part in the
        // totals.
        if (!win.modelPixels || !win.photoPixels)
            continue;
        if (rmsImgs(win.modelPixels, win.photoPixels, win.pixelsW, win.pixelsH, 3, win.rms, cutoff) != 3 ||
            snrImgs(win.modelPixels, win.photoPixels, win.pixelsW, win.pixelsH, 3, win.snr, cutoff) != 3)
            continue;
        const double a = static_cast<double>(win.pixelsW) * win.pixelsH;
        // Weights each window by its pixel count: 100 x 100 with an error of 2 and 200 x 150 with
        // 6 give (20000 + 180000) / 40000 = 5.
        area += a;
        for (int c = 0; c < 3; ++c) {
            rms[c] += a * win.rms[c];
            snr[c] += a * win.snr[c];
        }
    }
    // Without a single compared window the totals keep their last values: zeros would pass for
    // a perfect fit.
    if (area > 0.0)
        for (int c = 0; c < 3; ++c) {
            totalRms[c] = rms[c] / area;
            totalSnr[c] = snr[c] / area;
        }
    char* const rmsTexts[3] = {rmsTextR, rmsTextG, rmsTextB};
    char* const snrTexts[3] = {snrTextR, snrTextG, snrTextB};
    for (int c = 0; c < 3; ++c) {
        // Rewritten even when nothing was compared; the texts then repeat the earlier totals.
        std::snprintf(rmsTexts[c], kPanelTextSize, "%.3f", totalRms[c]);
        std::snprintf(snrTexts[c], kPanelTextSize, "%.3f", totalSnr[c]);
    }
    resyncPanel();
}

void exportImageDiff()
{
    if (!windowsAndPhotoReady())
        return;
    const int n = windowCount();
    for (int i = 0; i < n; ++i) {
        ExamineWindow& win = examineWindows[i];
        // Works on the stored pixels without drawing. A window lacking either picture gets null,
        // which also drops a diff from an earlier export.
        replace(&win.diffPixels, win.modelPixels && win.photoPixels
                                     ? diffImgs(win.modelPixels, win.photoPixels, win.pixelsW, win.pixelsH, 3)
                                     : nullptr);
    }
    for (int i = 0; i < n; ++i) {
        const ExamineWindow& win = examineWindows[i];
        const struct {
            const char* suffix;
            const unsigned char* pixels;
        } files[3] = {{"model", win.modelPixels}, {"photo", win.photoPixels}, {"diff", win.diffPixels}};
        for (const auto& f : files) {
            char name[kOutNameSize];
            // With diffPathText "out", window 0 gives out.0.model.ppm, out.0.photo.ppm and
            // out.0.diff.ppm.
            std::snprintf(name, sizeof name, "%s.%d.%s.ppm", diffPathText, i, f.suffix);
            // A window never compared has nothing to write.
            if (!f.pixels || write_pnm(name, win.pixelsW, win.pixelsH, 3, f.pixels) != 0) {
                // The first failure ends the whole export; files already written stay.
                std::fprintf(stderr, "Err: writing to file [%s]\n", name);
                return;
            }
        }
    }
}

// Returns 1 while the search wants another frame and 0 when it has finished or cannot run.
int jitterTexCoord()
{
    if (!windowsAndPhotoReady())
        return 0;
    JitterSearch& s = g_search;
    // The starting call moves nothing; it asks for a redisplay so that the next call can score the
    // coordinates as they stand.
    if (jitterRequest == 1) {
        jitterRequest = 2;
        s.trial = 0;
        s.bestError = 0.0;
        for (double& step : s.step)
            step = texJitterSize;
        glutPostRedisplay();
        return 1;
    }

    ++s.trial;
    // The totals belong to the coordinates set by the previous call, so scoring has to come before
    // the next move.
    const double error = totalRms[0] + totalRms[1] + totalRms[2];
    // The first trial is the unmoved start, the mark that later trials must beat.
    if (s.trial == 1) {
        for (int k = 0; k < 6; ++k)
            s.best[k] = *kSearchCoords[k];
        s.bestError = error;
    } else if (s.bestError <= error) {
        // An equal error counts as no gain. The move is undone, so the next one starts from the
        // best coordinates again.
        std::printf("Worser fit!\n");
        for (int k = 0; k < 6; ++k)
            *kSearchCoords[k] = static_cast<float>(s.best[k]);
    } else {
        std::printf("Better fit!\n");
        for (int k = 0; k < 6; ++k)
            s.best[k] = *kSearchCoords[k];
        s.bestError = error;
    }
    std::printf("Trial (%3d) Total Error = %f+%f+%f = %f\n", s.trial, totalRms[0], totalRms[1], totalRms[2],
                s.bestError);

    // The starting point counts as a trial, so 5 trials test 4 moves. By now the coordinates are
    // back at the best set found.
    if (s.trial >= numJitterTrials) {
        std::printf("jitterTexCoord: done\n");
        if (imageRegistered)
            fitRegistration();
        resyncPanel();
        glutPostRedisplay();
        return 0;
    }
    // For randUnit() between 0 and 1 this gives 1 move below 0.25, 2 moves up to 0.75 and 3 above.
    const int moves = static_cast<int>(2.0 * randUnit() + 1.5);
    for (int m = 0; m < moves; ++m) {
        // The rounding can yield 6, which is no coordinate and is skipped; a trial may thus change
        // fewer coordinates than moves, or none.
        const int k = static_cast<int>(6.0 * randUnit() + 0.5);
        // The change lies between -step and +step: a step of 0.01 and a random 0.75 add 0.005. The
        // same coordinate may be drawn twice.
        if (k <= 5)
            *kSearchCoords[k] = static_cast<float>(*kSearchCoords[k] + (randUnit() - 0.5) * 2.0 * s.step[k]);
    }
    // The registration has to follow the new coordinates before the next frame is drawn and
    // scored.
    if (imageRegistered)
        fitRegistration();
    glutPostRedisplay();
    return 1;
}

// Measures the stars listed in hdFile, or the picked star when it is null; a nonzero extract also
// saves a cut-out of each star.
void measureStars(int extract, const char* hdFile)
{
    if (!starPicked && !hdFile) {
        notice("Please pick a star first.");
        return;
    }
    if (!imageRegistered) {
        notice("Please register an image first.");
        return;
    }
    std::FILE* list = nullptr;
    if (hdFile) {
        list = std::fopen(hdFile, "r");
        if (!list) {
            char text[kTextSize];
            std::snprintf(text, sizeof text, "Cannot open measurement file [%s]\n", hdFile);
            notice(text);
            return;
        }
    }
    const int W = windowWidth, H = windowHeight;
    unsigned char* img = nullptr;
    if (W > 0 && H > 0) {
        // The photo is drawn and read once, and every star is measured in that copy. The clear
        // afterwards keeps it out of the next picture.
        renderPhotoOnly();
        img = readImg(GL_BACK, 0, 0, W, H);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // An empty window ends here too, since img is then still null.
    if (!img) {
        std::fprintf(stderr, "Err: Cannot allocate memory.\n");
        if (list)
            std::fclose(list);
        return;
    }

    // selectStarByText changes the picked star for each line of the list, so the user's choice is
    // saved here and restored after the loop.
    const StarObj savedPicked = pickedStar;
    const int savedStarPicked = starPicked;
    const int T = textureTileSize;
    // Computed in long long: at the largest tile, 65536, the side is 786432 and its square times 3
    // is far beyond an int.
    const long long sheetSide = 12LL * T;
    unsigned char* sheet = nullptr;
    if (list && extract && !exportIndividualFiles) {
        // A tile size from the panel: beyond this the sheet could not be held anyway.
        if (T > 0 && T <= 65536)
            sheet = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(sheetSide * sheetSide * 3), 1));
        if (!sheet) {
            std::fprintf(stderr, "Err: Cannot allocate memory.\n");
            std::free(img);
            std::fclose(list);
            return;
        }
    }

    double mv[16], proj[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    // The eye looks along -z, and the third row of the rotation is that axis in world coordinates;
    // an identity matrix gives (0, 0, -1).
    const double viewDir[3] = {-mv[2], -mv[6], -mv[10]};
    // Without the translation a star's place depends on its direction alone, so the unit vector d
    // can stand for its position.
    mv[12] = mv[13] = mv[14] = 0.0;
    const GLint viewport[4] = {0, 0, W, H};

    // One star; false when the loop must end.
    auto measure = [&](const StarObj& star) -> bool {
        double d[3] = {star.pos.x, star.pos.y, star.pos.z};
        // Skips a star without a direction or behind the viewer. Returning true lets the list go
        // on.
        if (!normalize3(d) || dot3(d, viewDir) < 0.0)
            return true;
        double sx, sy, sz;
        if (gluProject(d[0], d[1], d[2], mv, proj, viewport, &sx, &sy, &sz) != GL_TRUE)
            return true;
        // Turns GL's upward y into a row counted from the top: with H = 600, 10 becomes 589.
        sy = H - 1 - sy;
        // The rounded point must be a pixel of the window.
        if (!(sx + 0.5 > -1.0 && sx + 0.5 < W && sy + 0.5 > -1.0 && sy + 0.5 < H))
            return true;
        int px = static_cast<int>(sx + 0.5), py = static_cast<int>(sy + 0.5);

        double bg[3];
        // Background colour from up to 201 x 201 pixels around the projected point, cut at the
        // image border.
        localMeanColor(img, W, H, 3, px, py, 100, bg);
        // Replaces the projected pixel by the brightness centre, to which the peak below belongs.
        findStarCenter(img, W, H, 3, sx, sy, bg, &px, &py);
        const int peak = valueAt(img, W, 3, px, py, bg);
        // Below any measured size, so the first pixel tried replaces it and size ends at 0 or
        // more.
        double size = -1.0;
        int bx = px, by = py;
        // Tries the centre and its neighbours against the same peak and keeps the widest result,
        // whose pixel becomes the middle of the cut-out.
        for (int y = py - 1; y <= py + 1; ++y)
            for (int x = px - 1; x <= px + 1; ++x) {
                if (!inImage(x, y, W, H))
                    continue;
                const double s = measureStarSize(img, W, H, 3, x, y, peak, bg);
                if (s > size) {
                    size = s;
                    bx = x;
                    by = y;
                }
            }

        if (extract) {
            // Centres a square of the star plus its border: bx 100, size 8 and border 4 give a
            // start of 92 and n = 16.
            const int x0 = static_cast<int>(bx - size / 2 - textureBorder + 0.5);
            const int y0 = static_cast<int>(by - size / 2 - textureBorder + 0.5);
            int n = static_cast<int>(2 * textureBorder + size);
            if (n < 1)
                n = 1;
            unsigned char* tile = cropImg(img, W, H, 3, x0, y0, n, n);
            if (!tile) {
                std::fprintf(stderr, "Err: allocating memory for star texture.\n\n");
                return false;
            }
            if (sheet) {
                // On the sheet x follows absVMag and y follows bv, both clamped so that they stay
                // half a tile from the edge: with T = 64 they run from 32 to 736 on a side of 768.
                const double a = clampValue(star.absVMag, -1.0, 10.0);
                const double c = clampValue(star.bv, -0.5, 2.2);
                const int x = static_cast<int>(T / 2 + (a + 1.0) * T);
                const int y = static_cast<int>(T / 2 + (c + 0.5) / 2.7 * 11.0 * T);
                pasteImg(sheet, static_cast<int>(sheetSide), static_cast<int>(sheetSide), 3, tile, n, n, x, y);
            } else {
                // Without a sheet (the picked star alone) the tile goes to a file of its own.
                char name[kOutNameSize];
                // A list with exportIndividualFiles set comes here as well, one file per star.
                std::snprintf(name, sizeof name, "%s.%d.ppm", exportToText, star.hd);
                std::printf("- output texture to [%s]\n", name);
                writePNM(name, "P6", n, n, 255, tile);
            }
            std::free(tile);
        }
        // Results go to stderr and progress messages to stdout, so the two can be redirected
        // apart. The size is in pixels.
        std::fprintf(stderr, "%-d %10.6f %10.6f\n", star.hd, star.absVMag, size);
        return true;
    };

    if (list) {
        char line[kListLineSize];
        while (readDataTextLine(list, line, sizeof line, nullptr)) {
            const char* cursor = line;
            char word[kListLineSize];
            // The first word of a line names the star; the rest is not used.
            scanWord(&cursor, word, sizeof word);
            if (!selectStarByText(word, 1)) {
                std::fprintf(stderr, "cannot find star [%s]\n", word);
                continue;
            }
            if (!measure(pickedStar))
                break;
        }
        pickedStar = savedPicked;
        starPicked = savedStarPicked;
        // The panel's texts describe the picked star again, not the last one measured.
        if (pickedStar.hd != 0)
            updatePickedStarInfo();
        std::fclose(list);
        // Reached also when the loop broke off early, so the sheet keeps the stars pasted until
        // then.
        if (sheet) {
            char name[kOutNameSize];
            std::snprintf(name, sizeof name, "%s.ppm", exportToText);
            std::printf("- output texture to [%s]\n", name);
            writePNM(name, "P6", static_cast<int>(sheetSide), static_cast<int>(sheetSide), 255, sheet);
            std::free(sheet);
        }
    } else {
        measure(pickedStar);
    }
    std::free(img);
    std::printf("done.\n");
}
