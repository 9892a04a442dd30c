#pragma once

#include <cstdio>

#include "foundation/textline.h"

// The line routines of the star readers, on the shared line reader.

void trimTrailingSpace(char* s);
// 1 when the first character that is not white space is '#', else 0.
int isCommentLine(const char* s);
// 1 when empty or only white space, else 0.
int isBlankLine(const char* s);
// 0 with the next line that is neither comment nor blank in line (kTextLineSize chars),
// 1 at the end of the file. Counts every line read.
int readDataLine(std::FILE* fp, char* line, int* lineNo);
