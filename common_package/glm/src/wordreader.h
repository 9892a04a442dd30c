#pragma once

#include <cstddef>
#include <cstdio>

// The word-by-word reading of OBJ and MTL files. Words are separated by white space (CR
// included, so CR-LF files read like LF files). Both passes of a reader go through one of
// these, so they see exactly the same words and lines.
class GlmWordReader {
public:
    // The reader proper's word and line buffers: at most 127 characters are kept.
    static constexpr std::size_t kWordSize = 128;

    explicit GlmWordReader(std::FILE* fp) : fp_(fp) {}
    GlmWordReader(const GlmWordReader&) = delete;
    GlmWordReader& operator=(const GlmWordReader&) = delete;

    // The next word into out: its first cap-1 characters; the rest of a longer word is skipped
    // so that it never reads as a key of its own. False at the end of the file.
    bool word(char* out, std::size_t cap);
    // Hands back the last word: the next word() returns it again.
    void unread(const char* w);
    // Skips the rest of the current line, line end included.
    void skipLine();
    // The rest of the current line without its line end ("\n", and a "\r" before it); the
    // first cap-1 characters are kept and the rest of the line is skipped.
    void restOfLine(char* out, std::size_t cap);
    // Line number (from 1) of the last word returned.
    int line() const { return wordLine_; }
    // Back to the start of the file, for the second pass.
    void rewind();

private:
    int peek();
    void advance();

    std::FILE* fp_;
    unsigned char buf_[1 << 14];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool eof_ = false;
    int lineNo_ = 1;
    int wordLine_ = 0;
    char pending_[kWordSize] = {};
    bool hasPending_ = false;
    int pendingLine_ = 0;
};
