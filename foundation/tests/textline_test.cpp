/*
 * Checks the text-line reader, its comment and blank filters, and the bounded word scanner against
 * exact expected text and line counts. File input goes through a temporary stream: memFile fills
 * and rewinds it, and readAll drains it through readTextLine into strings. The line number is an
 * in-out counter, so readAll zeroes it while the data-line test lets it run across calls.
 */
#include "foundation/textline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::FILE* memFile(const std::string& text)
{
    // The size is passed explicitly, so NUL bytes in the text reach the stream too.
    std::FILE* fp = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), fp);
    std::rewind(fp);
    return fp;
}

std::vector<std::string> readAll(const std::string& text, int size, int* lines)
{
    std::FILE* fp = memFile(text);
    std::vector<std::string> out;
    std::vector<char> buf(size);
    *lines = 0;
    // Each string is built from a char pointer and therefore ends at the first NUL in the buffer.
    while (readTextLine(fp, buf.data(), size, lines))
        out.emplace_back(buf.data());
    std::fclose(fp);
    return out;
}

TEST(TextLine, LineEndsAndLastLine)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nlast", {"a", "last"}},
        {"a\r\nlast\r", {"a", "last"}},
        {"\n\n", {"", ""}},
        {"x\ry\n", {"x\ry"}},
    };
    // An ending CR is dropped even without LF, but the CR inside "x\ry" stays, because only the
    // last character is examined.
    for (const Case& c : cases) {
        int n = 0;
        EXPECT_EQ(readAll(c.text, kTextLineSize, &n), c.lines) << c.text;
        EXPECT_EQ(n, static_cast<int>(c.lines.size()));
    }
}

TEST(TextLine, OverlongLineIsOneCountedLine)
{
    int n = 0;
    // fgets takes 511 characters; the other 89 and the line feed must be discarded, or they would
    // come back as a second line.
    std::vector<std::string> got = readAll(std::string(600, 'x') + "\nnext\n", kTextLineSize, &n);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::string(511, 'x'));
    EXPECT_EQ(got[1], "next");
    EXPECT_EQ(n, 2);
}

TEST(TextLine, NulInsideALineKeepsTheNextLine)
{
    int n = 0;
    // The length 11 is needed because construction from a plain literal would stop at the NUL.
    std::vector<std::string> got = readAll(std::string("ab\0cd\nnext\n", 11), kTextLineSize, &n);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "ab");
    EXPECT_EQ(got[1], "next");
    // The same at the edge of a small buffer: full, and one short of full.
    got = readAll(std::string("abc\0\nnext\n", 10), 5, &n);
    // Here the four characters read are a, b, c and NUL, so the line feed is still unread and has
    // to be skipped.
    EXPECT_EQ(got, (std::vector<std::string>{"abc", "next"}));
    // Now the fourth character is the line feed itself. Skipping further would swallow "next".
    got = readAll(std::string("a\0c\nnext\n", 9), 5, &n);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "next"}));
}

TEST(TextLine, DataLinesSkipCommentsAndBlanksButCountThem)
{
    std::FILE* fp = memFile("# head\n\n   \t\n  # indented\nvalue 1\r\n\nvalue 2");
    char buf[kTextLineSize];
    int n = 0;
    ASSERT_TRUE(readDataTextLine(fp, buf, sizeof buf, &n));
    EXPECT_STREQ(buf, "value 1");
    EXPECT_EQ(n, 5);
    ASSERT_TRUE(readDataTextLine(fp, buf, sizeof buf, &n));
    EXPECT_STREQ(buf, "value 2");
    EXPECT_EQ(n, 7);
    EXPECT_FALSE(readDataTextLine(fp, buf, sizeof buf, &n));
    std::fclose(fp);
}

TEST(TextLine, WordScannerIsBounded)
{
    const char* text = "  alpha\tbeta\r\n toolongword ";
    // The cursor carries the position from call to call, so the order of these scans matters.
    const char* cur = text;
    char w[6];
    EXPECT_EQ(scanWord(&cur, w, sizeof w), WordScan::Ok);
    EXPECT_STREQ(w, "alpha");
    EXPECT_EQ(scanWord(&cur, w, sizeof w), WordScan::Ok);
    EXPECT_STREQ(w, "beta");
    // Five characters fit beside the terminator, yet the cursor passes the whole word. The next
    // scan thus finds no leftover "ngword".
    EXPECT_EQ(scanWord(&cur, w, sizeof w), WordScan::TooLong);
    EXPECT_STREQ(w, "toolo");
    EXPECT_EQ(scanWord(&cur, w, sizeof w), WordScan::None);
    EXPECT_STREQ(w, "");
}

TEST(TextLine, Predicates)
{
    EXPECT_TRUE(isBlankText(""));
    EXPECT_TRUE(isBlankText(" \t\r\n\v\f"));
    EXPECT_FALSE(isBlankText(" a"));
    EXPECT_TRUE(isCommentText("  # x"));
    EXPECT_FALSE(isCommentText(""));
    EXPECT_FALSE(isCommentText("a # x"));
    // A writable array is required, since trimming stores terminators into the text.
    char s[] = "word \t\r\n";
    trimTrailingText(s);
    EXPECT_STREQ(s, "word");
}

}  // namespace
