/*
 * Takes the file through a fixed buffer one byte at a time: peek() refills the buffer when it runs
 * out and advance() steps past the byte just seen. Words and line remainders are built on that
 * pair, and one word can be handed back through a pending slot that word() empties before it reads
 * on.
 */
#include "common_package/glm/src/wordreader.h"

#include "foundation/textline.h"

#include <cstring>

int GlmWordReader::peek()
{
    if (pos_ == len_) {
        if (eof_)
            return EOF;
        len_ = std::fread(buf_, 1, sizeof buf_, fp_);
        pos_ = 0;
        if (len_ == 0) {
            // Remembered so that later calls return EOF without touching the stream until rewind()
            // clears it. A read error ends the file in the same way.
            eof_ = true;
            return EOF;
        }
    }
    return buf_[pos_];
}

// Call only after a peek() that did not return EOF, which guarantees that pos_ lies inside the
// buffer.
void GlmWordReader::advance()
{
    if (buf_[pos_] == '\n')
        ++lineNo_;
    ++pos_;
}

bool GlmWordReader::word(char* out, std::size_t cap)
{
    if (hasPending_) {
        hasPending_ = false;
        std::snprintf(out, cap, "%s", pending_);
        wordLine_ = pendingLine_;
        return true;
    }
    int c;
    while ((c = peek()) != EOF && isTextSpace(static_cast<char>(c)))
        advance();
    if (c == EOF) {
        out[0] = '\0';
        return false;
    }
    wordLine_ = lineNo_;
    std::size_t n = 0;
    while ((c = peek()) != EOF && !isTextSpace(static_cast<char>(c))) {
        if (n + 1 < cap)
            out[n++] = static_cast<char>(c);
        advance();
    }
    out[n] = '\0';
    return true;
}

void GlmWordReader::unread(const char* w)
{
    std::snprintf(pending_, sizeof pending_, "%s", w);
    pendingLine_ = wordLine_;
    hasPending_ = true;
}

void GlmWordReader::skipLine()
{
    int c;
    while ((c = peek()) != EOF) {
        advance();
        if (c == '\n')
            break;
    }
}

void GlmWordReader::restOfLine(char* out, std::size_t cap)
{
    std::size_t n = 0;
    bool whole = true;
    int c;
    while ((c = peek()) != EOF) {
        advance();
        if (c == '\n')
            break;
        if (n + 1 < cap)
            out[n++] = static_cast<char>(c);
        else
            whole = false;
    }
    // In a cut line the last kept character comes from the middle of the text, so a '\r' there is
    // data and stays.
    if (whole && n > 0 && out[n - 1] == '\r')
        --n;
    out[n] = '\0';
}

void GlmWordReader::rewind()
{
    std::rewind(fp_);
    pos_ = len_ = 0;
    eof_ = false;
    lineNo_ = 1;
    wordLine_ = 0;
    hasPending_ = false;
}
