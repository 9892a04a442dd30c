/*
 * Wraps the shared text-line routines for the star readers, turning their truth values into the
 * int results expected there.
 */
#include "starlist/textlines.h"

void trimTrailingSpace(char* s)
{
    trimTrailingText(s);
}

int isCommentLine(const char* s)
{
    return isCommentText(s) ? 1 : 0;
}

int isBlankLine(const char* s)
{
    return isBlankText(s) ? 1 : 0;
}

int readDataLine(std::FILE* fp, char* line, int* lineNo)
{
    return readDataTextLine(fp, line, kTextLineSize, lineNo) ? 0 : 1;
}
