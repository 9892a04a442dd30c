#include "foundation/textline.h"

#include <cstring>

bool isTextSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool readTextLine(std::FILE* fp, char* buf, int size, int* lineNo)
{
    if (size < 2) {
        if (size == 1)
            buf[0] = '\0';
        return false;
    }
    // The last byte tells a full buffer (fgets ends it with 0) from a shorter read, even when
    // a NUL inside the line hides the line end from strlen.
    buf[size - 1] = 1;
    if (!std::fgets(buf, size, fp))
        return false;
    std::size_t n = std::strlen(buf);
    if (n > 0 && buf[n - 1] == '\n') {
        buf[--n] = '\0';
    } else if (buf[size - 1] == '\0' && buf[size - 2] != '\n') {
        // Overlong line: drop its rest so that one physical line stays one line.
        int c;
        while ((c = std::getc(fp)) != EOF && c != '\n') {
        }
    }
    if (n > 0 && buf[n - 1] == '\r')
        buf[--n] = '\0';
    if (lineNo)
        ++*lineNo;
    return true;
}

bool readDataTextLine(std::FILE* fp, char* buf, int size, int* lineNo)
{
    while (readTextLine(fp, buf, size, lineNo)) {
        if (!isBlankText(buf) && !isCommentText(buf))
            return true;
    }
    return false;
}

bool isCommentText(const char* s)
{
    while (*s && isTextSpace(*s))
        ++s;
    return *s == '#';
}

bool isBlankText(const char* s)
{
    while (*s && isTextSpace(*s))
        ++s;
    return *s == '\0';
}

void trimTrailingText(char* s)
{
    std::size_t n = std::strlen(s);
    while (n > 0 && isTextSpace(s[n - 1]))
        s[--n] = '\0';
}

WordScan scanWord(const char** cursor, char* out, std::size_t cap)
{
    const char* p = *cursor;
    while (*p && isTextSpace(*p))
        ++p;
    if (*p == '\0') {
        *cursor = p;
        if (cap > 0)
            out[0] = '\0';
        return WordScan::None;
    }
    std::size_t n = 0;
    bool fits = true;
    for (; *p && !isTextSpace(*p); ++p) {
        if (n + 1 < cap)
            out[n++] = *p;
        else
            fits = false;
    }
    if (cap > 0)
        out[n] = '\0';
    *cursor = p;
    return fits ? WordScan::Ok : WordScan::TooLong;
}
