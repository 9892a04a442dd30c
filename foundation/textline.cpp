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

namespace {
constexpr std::size_t kBlockSize = 1 << 18;
}

TextLineReader::TextLineReader(std::FILE* fp) : fp_(fp), block_(new char[kBlockSize + 1]), buf_(block_.get()) {}

// Moves the start of a line not yet ended to the front and reads behind it; false at the end
// of the stream.
bool TextLineReader::refill()
{
    if (eof_)
        return false;
    std::memmove(buf_, buf_ + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    const std::size_t got = std::fread(buf_ + end_, 1, kBlockSize - end_, fp_);
    end_ += got;
    eof_ = got == 0;
    seekNul();
    return got > 0;
}

// A NUL is rare in a text file: looking for it once a block spares a strlen for every line.
void TextLineReader::seekNul()
{
    const void* at = std::memchr(buf_ + pos_, '\0', end_ - pos_);
    nul_ = at ? std::size_t(static_cast<const char*>(at) - buf_) : end_;
}

// The line as readTextLine leaves it: its first kTextLineSize-1 characters, up to a NUL in them,
// without a last carriage return. line[length] is writable.
const char* TextLineReader::finish(char* line, std::size_t length, bool mayHoldNul, int* lineNo)
{
    if (length > std::size_t(kTextLineSize - 1))
        length = kTextLineSize - 1;
    line[length] = '\0';
    const std::size_t n = mayHoldNul ? std::strlen(line) : length;
    if (n > 0 && line[n - 1] == '\r')
        line[n - 1] = '\0';
    if (lineNo)
        ++*lineNo;
    return line;
}

const char* TextLineReader::next(int* lineNo)
{
    for (;;) {
        if (nul_ < pos_)
            seekNul();
        char* start = buf_ + pos_;
        const std::size_t avail = end_ - pos_;
        if (char* nl = static_cast<char*>(std::memchr(start, '\n', avail))) {
            const std::size_t lineEnd = std::size_t(nl - buf_);
            pos_ = lineEnd + 1;
            return finish(start, std::size_t(nl - start), nul_ < lineEnd, lineNo);
        }
        if (avail >= std::size_t(kTextLineSize - 1)) {
            // Only the start of an overlong line is kept; the rest, up to its line end, goes.
            std::memcpy(longLine_, start, kTextLineSize - 1);
            pos_ = end_;
            for (;;) {
                if (!refill())
                    break;
                if (char* nl = static_cast<char*>(std::memchr(buf_, '\n', end_))) {
                    pos_ = std::size_t(nl - buf_) + 1;
                    break;
                }
                pos_ = end_;
            }
            return finish(longLine_, kTextLineSize - 1, true, lineNo);
        }
        if (!refill()) {
            // The last line without a line break, or nothing left.
            if (pos_ == end_)
                return nullptr;
            start = buf_ + pos_;
            const std::size_t length = end_ - pos_;
            pos_ = end_;
            return finish(start, length, nul_ < end_, lineNo);
        }
    }
}

const char* TextLineReader::nextData(int* lineNo)
{
    while (const char* line = next(lineNo)) {
        if (!isBlankText(line) && !isCommentText(line))
            return line;
    }
    return nullptr;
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
