/*
 * Builds and tears down a movie record and holds the small text helpers for reading its script. A
 * new record has no keys and uses linear methods in all four channels. One allocation pair serves
 * both the record and the image code it is handed to. Definitions and session names live in fixed
 * arrays that are searched from the front, so the first match counts.
 */
#include "movie/movierecord.h"

#include <cstdlib>
#include <cstring>

#include "foundation/image.h"
#include "foundation/mapfile.h"
#include "foundation/textline.h"

namespace {

// findSessionID returns the position in this order, so it must match the kSession constants:
// "SplQuat" stands at 3, as kSessionSplQuat.
const char* const kSessionNameTable[kNumSessionTypes] = {
    "LinPos", "SplPos", "LinQuat", "SplQuat", "LinFov", "SplFov",
    "LinAspect", "SplAspect", "FixAtPt", "FixHeadUp", "RotateAbout",
};

}  // namespace

MovieRecord::MovieRecord()
    : winW(256),
      winH(256),
      keyFrames(nullptr),
      nKeyFrames(0),
      interpMethod(kInterpLinearPos),
      interpMethodQuat(kInterpLinearQuat),
      interpMethodFovy(kInterpLinearFovy),
      interpMethodAspect(kInterpLinearAspect),
      allocFn(std::malloc),
      freeFn(std::free),
      nDefinitions(0),
      nSessions(0),
      num_dp(5)
{
    std::memset(definitionNames, 0, sizeof definitionNames);
    std::memset(definitionValues, 0, sizeof definitionValues);
    std::memset(sessions, 0, sizeof sessions);
    for (int i = 0; i < kNumSessionTypes; ++i) {
        std::snprintf(sessionNames[i], kSessionNameSize, "%s", kSessionNameTable[i]);
    }
    setPNMMemFuncs(allocFn, freeFn);
    setImageUtilAllocator(allocFn, freeFn);
}

MovieRecord::~MovieRecord()
{
    // Removes the head until the count is 0. The break prevents an endless loop if a deletion
    // fails.
    while (nKeyFrames > 0)
        if (deleteKeyFrame(0) < 0)
            break;
}

void MovieRecord::getFrameSize(int* width, int* height)
{
    *width = winW;
    *height = winH;
}

// A token that matches no definition is read as a number, so "2.5" gives 2.5 and text that is not
// a number gives 0.
double MovieRecord::getDefinedValue(int (*compare)(const char*, const char*), const char* token)
{
    for (int i = 0; i < nDefinitions; ++i)
        if (compare(definitionNames[i], token) == 0)
            return definitionValues[i];
    return std::atof(token);
}

bool MovieRecord::isCommentLine(const char* line) { return isCommentText(line); }

bool MovieRecord::isBlankLine(const char* line) { return isBlankText(line); }

// Spaces are accepted after the first dash, as in "-- --", but not before it. An empty line is not
// a dash line.
bool MovieRecord::isDashLine(const char* line)
{
    // The line end is no longer in the buffer, so every character is checked.
    if (line[0] != '-')
        return false;
    for (const char* p = line; *p; ++p)
        if (*p != '-' && !isTextSpace(*p))
            return false;
    return true;
}

bool MovieRecord::readNextLine(char* buf, int size, std::FILE* fp, int* lineNum, bool allowEOF)
{
    if (size > kTextLineSize)
        size = kTextLineSize;
    if (readDataTextLine(fp, buf, size, lineNum))
        return true;
    if (!allowEOF)
        std::fprintf(stderr, "Err : (line %d) Encounter EOF without the data.\n", lineNum ? *lineNum : 0);
    return false;
}

int MovieRecord::findSessionID(const char* name)
{
    for (int i = 0; i < kNumSessionTypes; ++i)
        if (std::strcmp(sessionNames[i], name) == 0)
            return i;
    return -1;
}
