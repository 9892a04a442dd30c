#pragma once

// Frames of the main window as images: the movie's frames as numbered PPM files (optionally
// compressed by the external gzip program afterwards) and single screen dumps.

#include <GL/gl.h>

#include <cstddef>
#include <string>

// Swaps row i with row height - 1 - i of an RGB image (3 bytes per pixel, rows packed).
void myUpsidedownImage(unsigned char* pixels, int width, int height);

// Reads the rectangle of a colour buffer as RGB bytes (pack alignment 1), top row first.
void readScreen(GLenum buffer, int x, int y, int width, int height, unsigned char* pixels);

// Writes one width x height frame as a binary PPM file named "<header>.%04d.pnm" (numbered) or
// header itself, then compresses it with gzip when gzipDumps is set. A frame that cannot be
// written ends the process with exit code 1.
void dumpFrame(const char* header, int frameNumber, const unsigned char* pixels, int width, int height,
               bool numbered);

// Renders every frame of the movie from frameSkip on and writes it with dumpFrame under
// movieFileHead, numbered from frameNumOffset; quiet leaves out the progress lines.
void dumpMovie(int quiet);

// Writes the picture of the main window's viewport to name, or to "screen.%04d.pnm" of
// screenDumpCount (then counted up) when name is null. GL_FRONT asks for what the window shows: the
// frame is drawn again and read from the back buffer before it is swapped in, because the
// front buffer cannot be read back reliably. Any other buffer is read as it is.
void dumpScreen(const char* name, GLenum buffer);

// ---- the pieces behind the dumps, apart from GL

// "<header>.%04d.pnm" into out; false when it does not fit in size bytes.
bool frameFileName(char* out, std::size_t size, const char* header, int frameNumber);

// The single argument that names a file to gzip: a relative name that begins with '-' gets
// "./" before it, so that it is read as a path and not as options.
std::string gzipPathArgument(const char* name);

// Runs gzip on a written file, without a shell, and waits for it. "Run [gzip <name>]" on
// standard output first; a gzip that cannot be started or that does not end with status 0 is
// reported on standard error. True when the file was compressed.
bool gzipFile(const char* name);
