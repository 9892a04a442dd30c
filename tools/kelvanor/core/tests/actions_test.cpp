// The questions of the "Dump Frames" action, answered from a stream.

#include "tools/kelvanor/core/actions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Feeds text to readDumpRequest as a read-only stream and compares its return value, both outputs
// and everything it prints to stderr. answer() fills head and offset with known values before the
// call, so a cancelled or refused request can be shown to leave both untouched. The table test
// goes through accepted and refused input with a 512-byte buffer, and the last test looks at words
// too long for the buffer.
struct Answer {
    int result;
    std::string head;
    int offset;
    std::string messages;
};

Answer answer(const std::string& input, std::size_t size = 512)
{
    // fmemopen may refuse a size of zero, so empty input comes from /dev/null, which is at its end
    // from the first read.
    std::FILE* in = input.empty() ? std::fopen("/dev/null", "r")
                                  : fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    EXPECT_NE(in, nullptr);
    char head[512];
    std::strcpy(head, "before");
    int offset = 77;
    testing::internal::CaptureStderr();
    const int r = readDumpRequest(in, head, size, &offset);
    std::string err = testing::internal::GetCapturedStderr();
    std::fclose(in);
    return {r, head, offset, err};
}

const char* const kHeadPrompt = "\nInput Frame's File Header (enter \"c\" to cancel) : ";
const char* const kOffsetPrompt = "\nInput Frame Number Offset : ";

TEST(DumpRequest, AnswersTable)
{
    struct Case {
        const char* name;
        std::string input;
        int result;
        const char* head;
        int offset;
        std::string messages;
    };
    // Both questions are printed once the head has been accepted; a request cancelled at the head
    // shows the first one alone.
    const std::string prompts = std::string(kHeadPrompt) + kOffsetPrompt;
    const Case cases[] = {
        {"head and offset", "frames/out\n12\n", 1, "frames/out", 12, prompts},
        {"blank lines and words after them", "\n  shot extra words\n\n 7 apples\n", 1, "shot", 7, prompts},
        {"no line break at the end", "shot\n0", 1, "shot", 0, prompts},
        {"c cancels", "c\n12\n", 0, "before", 77, std::string(kHeadPrompt) + "- cancelled.\n"},
        {"end of input at once", "", 0, "before", 77, std::string(kHeadPrompt) + "- cancelled.\n"},
        {"end of input before the offset", "shot\n", 0, "before", 77, prompts + "- cancelled.\n"},
        {"an offset that is no number", "shot\nten\n", 0, "before", 77, prompts + "- cancelled.\n"},
        {"an offset out of range", "shot\n99999999999\n", 0, "before", 77, prompts + "- cancelled.\n"},
        {"a negative offset", "shot\n-3\n", 0, "before", 77,
         prompts + "\nErr: frameNumOffset must be non-negative!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a = answer(c.input);
        EXPECT_EQ(a.result, c.result);
        EXPECT_EQ(a.head, c.head);
        EXPECT_EQ(a.offset, c.offset);
        EXPECT_EQ(a.messages, c.messages);
    }
}

TEST(DumpRequest, ALongHeadIsCutToItsBufferAndTheRestOfItsLineDropped)
{
    // Of the 600 characters 511 fit beside the terminator. The other 89 and " more" must go too,
    // or they would be read as the offset and cancel the request.
    const std::string longWord(600, 'h');
    Answer a = answer(longWord + " more\n5\n");
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.head, std::string(511, 'h'));
    EXPECT_EQ(a.offset, 5);

    // The array still has 512 bytes, so only the size argument can cut the word to three
    // characters and a terminator.
    a = answer("abcdefgh\n5\n", 4);
    EXPECT_EQ(a.head, "abc");
}

}  // namespace
