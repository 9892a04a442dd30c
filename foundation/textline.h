#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

// The one text-line reader of the system's keyword files, and the one bounded word scanner.
//
// A line is everything up to "\n"; a "\r" right before it belongs to the line end, so files
// saved with CR-LF read as the same text. A last line without a line break is a line like any
// other. A line longer than the buffer keeps its first size-1 characters; the rest of it is
// skipped, so one physical line is always one counted line.

// Maximum line buffer of the keyword files (at most 511 characters per line).
constexpr int kTextLineSize = 512;

// Reads the next physical line into buf (size >= 2), without its line end.
// Increments *lineNo (when not null) for the line read. Returns false at end of file when
// nothing at all could be read.
bool readTextLine(std::FILE* fp, char* buf, int size, int* lineNo);

// Reads lines until one that is neither blank nor a comment; counts every line read.
// Returns false at end of file.
bool readDataTextLine(std::FILE* fp, char* buf, int size, int* lineNo);

// The lines of readTextLine and readDataTextLine with a buffer of kTextLineSize, read in large
// blocks: for a long file read from start to end, without a library call per line. The reader
// reads ahead, so the stream's position afterwards is not the end of the last line returned.
class TextLineReader {
public:
    explicit TextLineReader(std::FILE* fp);

    // The next line as readTextLine puts it in a buffer of kTextLineSize, valid until the next
    // call; null where readTextLine returns false.
    const char* next(int* lineNo);
    // The next line that is neither blank nor a comment, as readDataTextLine has it.
    const char* nextData(int* lineNo);

private:
    bool refill();
    void seekNul();
    const char* finish(char* line, std::size_t length, bool mayHoldNul, int* lineNo);

    std::FILE* fp_;
    std::unique_ptr<char[]> block_;
    char* buf_;
    std::size_t pos_ = 0, end_ = 0;
    std::size_t nul_ = 0;  // the first NUL at or after pos_ in the block, or end_
    bool eof_ = false;
    char longLine_[kTextLineSize];
};

// White space: space, tab, line feed, vertical tab, form feed, carriage return.
bool isTextSpace(char c);
// The first character that is not white space is '#'.
bool isCommentText(const char* s);
// Empty or only white space.
bool isBlankText(const char* s);
// Removes trailing white space in place.
void trimTrailingText(char* s);

// Bounded word scanning. Words are separated by white space.
enum class WordScan {
    Ok,       // the word was copied whole
    None,     // no word left before the end of the text
    TooLong,  // the word does not fit cap-1 characters; out holds its first cap-1 characters
};

// Scans the next word of *cursor into out (cap >= 1) and advances *cursor past it.
WordScan scanWord(const char** cursor, char* out, std::size_t cap);
