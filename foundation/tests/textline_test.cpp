/*
 * Checks the text-line functions by writing strings to temporary streams and comparing what comes
 * back with expected lines, line counts and words. The first tests pin down readTextLine and
 * readDataTextLine with hand-written results. The block-reading TextLineReader is then held to
 * those two functions, run in step over the same texts. Word scanning and the predicates work on
 * strings in memory and need no stream.
 */
#include "foundation/textline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Writes by size rather than up to a terminator, so NULs in text reach the stream. The caller
// closes the stream, which also deletes the temporary file.
std::FILE* memFile(const std::string& text)
{
    std::FILE* fp = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), fp);
    std::rewind(fp);
    return fp;
}

// Each line is taken as a C string, so it ends at its first NUL. The count in lines restarts at 0
// on every call.
std::vector<std::string> readAll(const std::string& text, int size, int* lines)
{
    std::FILE* fp = memFile(text);
    std::vector<std::string> out;
    std::vector<char> buf(size);
    *lines = 0;
    while (readTextLine(fp, buf.data(), size, lines))
        out.emplace_back(buf.data());
    std::fclose(fp);
    return out;
}

TEST(TextLine, LineEndsAndLastLine)
{
    // One carriage return goes at the end of a line, even at the end of the stream without a line
    // feed; one inside a line stays.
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
    for (const Case& c : cases) {
        int n = 0;
        EXPECT_EQ(readAll(c.text, kTextLineSize, &n), c.lines) << c.text;
        EXPECT_EQ(n, static_cast<int>(c.lines.size()));
    }
}

TEST(TextLine, OverlongLineIsOneCountedLine)
{
    int n = 0;
    std::vector<std::string> got = readAll(std::string(600, 'x') + "\nnext\n", kTextLineSize, &n);
    ASSERT_EQ(got.size(), 2u);
    // The buffer keeps 511 of the 600 characters plus the terminator; the other 89 must not come
    // back as a second line.
    EXPECT_EQ(got[0], std::string(511, 'x'));
    EXPECT_EQ(got[1], "next");
    EXPECT_EQ(n, 2);
}

TEST(TextLine, NulInsideALineKeepsTheNextLine)
{
    int n = 0;
    // The explicit length 11 keeps the text from ending at its NUL.
    std::vector<std::string> got = readAll(std::string("ab\0cd\nnext\n", 11), kTextLineSize, &n);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "ab");
    EXPECT_EQ(got[1], "next");
    // The same at the edge of a small buffer: full, and one short of full.
    got = readAll(std::string("abc\0\nnext\n", 10), 5, &n);
    EXPECT_EQ(got, (std::vector<std::string>{"abc", "next"}));
    // The four characters that fit already include the line feed, so nothing may be skipped;
    // dropping up to another line feed would lose "next".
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
    // Four skipped lines and the returned one make 5; the blank line after it makes the next count
    // 7.
    EXPECT_EQ(n, 5);
    ASSERT_TRUE(readDataTextLine(fp, buf, sizeof buf, &n));
    EXPECT_STREQ(buf, "value 2");
    EXPECT_EQ(n, 7);
    EXPECT_FALSE(readDataTextLine(fp, buf, sizeof buf, &n));
    std::fclose(fp);
}

// The block reader against readTextLine and readDataTextLine: the same lines and line counts on
// texts made of every kind of line edge, many of them long enough to cross the block boundaries.
TEST(TextLine, BlockReaderReadsTheLinesOfTheLineReader)
{
    std::vector<std::string> texts = {"", "a", "a\n", "\n\n", "a\r\nlast\r", "x\ry\n", std::string("ab\0cd\nnext", 11),
                                      "# c\n\n  \t\nv 1\r\n\nv 2"};
    for (int len : {509, 510, 511, 512, 513, 600}) {
        for (const char* end : {"", "\n", "\r\n", "\r"}) {
            texts.push_back(std::string(std::size_t(len), 'x') + end + "next\n");
            // Puts the carriage return at the cut: with len 511 it is the last character kept and
            // is removed, with 512 it falls among the dropped ones.
            texts.push_back(std::string(std::size_t(len - 1), 'x') + "\r" + end);
        }
    }
    // A line longer than a few blocks of the reader.
    texts.push_back("first\n" + std::string(std::size_t(600000), 'y') + "\nnext\n");
    // Random lines, far more characters in all than a block of the reader.
    unsigned seed = 12345;
    // A fixed seed gives the same texts on every run. The shift discards the low bits, which
    // repeat quickly in such a generator.
    auto rnd = [&seed](unsigned m) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % m;
    };
    const char alphabet[] = {'a', ' ', '#', '\r', '\0', '\t', '1'};
    for (int t = 0; t < 3; ++t) {
        std::string text;
        while (text.size() < std::size_t(2000000)) {
            const unsigned kind = rnd(10);
            // One line in ten has 500 to 529 characters, close to the cut.
            const unsigned len = kind == 0 ? 500 + rnd(30) : kind == 1 ? rnd(3000) : rnd(160);
            for (unsigned i = 0; i < len; ++i)
                text += alphabet[rnd(i == 0 ? 7 : 4) == 0 ? rnd(7) : 0];
            if (rnd(20) != 0 || text.size() >= std::size_t(2000000))
                text += '\n';
        }
        texts.push_back(text);
    }
    for (std::size_t c = 0; c < texts.size(); ++c) {
        SCOPED_TRACE(c);
        for (bool data : {false, true}) {
            // Each reader needs its own stream, since the block reader reads ahead of the line it
            // returns.
            std::FILE* ref = memFile(texts[c]);
            std::FILE* fp = memFile(texts[c]);
            TextLineReader reader(fp);
            char buf[kTextLineSize];
            int nRef = 0, n = 0, lines = 0;
            for (;;) {
                const bool more = data ? readDataTextLine(ref, buf, kTextLineSize, &nRef)
                                       : readTextLine(ref, buf, kTextLineSize, &nRef);
                const char* got = data ? reader.nextData(&n) : reader.next(&n);
                ASSERT_EQ(got != nullptr, more) << "line " << lines;
                // Compared before leaving the loop, so comments and blanks skipped at the end are
                // counted too.
                ASSERT_EQ(n, nRef);
                if (!more)
                    break;
                ASSERT_STREQ(got, buf) << "line " << lines;
                ++lines;
            }
            std::fclose(ref);
            std::fclose(fp);
        }
    }
}

TEST(TextLine, WordScannerIsBounded)
{
    const char* text = "  alpha\tbeta\r\n toolongword ";
    const char* cur = text;
    char w[6];
    EXPECT_EQ(scanWord(&cur, w, sizeof w), WordScan::Ok);
    EXPECT_STREQ(w, "alpha");
    EXPECT_EQ(scanWord(&cur, w, sizeof w), WordScan::Ok);
    EXPECT_STREQ(w, "beta");
    // Five characters fit beside the terminator. The cursor still passes the whole word, so the
    // next call finds None and not "ngword".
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
    // Empty text is blank but no comment; a comment needs # as its first character after spaces.
    EXPECT_FALSE(isCommentText(""));
    EXPECT_FALSE(isCommentText("a # x"));
    char s[] = "word \t\r\n";
    trimTrailingText(s);
    EXPECT_STREQ(s, "word");
}

}  // namespace
