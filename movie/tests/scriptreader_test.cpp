/*
 * Feeds movie scripts to MovieRecord and checks return codes, the text printed, the stored fields
 * and the allocation counts. One valid fixture, full.scp, supplies most of the input: mutate
 * spoils one line of it for each failure case, and expectFullRecord holds the values that the
 * intact script must give. That second helper also serves as a before-and-after check, run once
 * more on a loaded record when a later load has failed. Tests that count allocations call
 * AllocCount::reset before countingRecord, so the totals belong to that record alone. Smaller
 * scripts are built in place for echo output, table limits and appending.
 */
#include <gtest/gtest.h>
#include <strings.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "movie/movierecord.h"
#include "scripttest.h"

using namespace scripttest;

namespace {

// Tail of the message for an unknown session name; the reader prints the same list after a bad
// Begin and a bad End, so both cases in the table share it.
const char* const kNamesList =
    "      should be [LinPos]\n"
    "             OR [SplPos]\n"
    "             OR [LinQuat]\n"
    "             OR [SplQuat]\n"
    "             OR [LinFov]\n"
    "             OR [SplFov]\n"
    "             OR [LinAspect]\n"
    "             OR [SplAspect]\n"
    "             OR [FixAtPt]\n"
    "             OR [FixHeadUp]\n"
    "             OR [RotateAbout].\n";

// Follows the message for an undefined word on the interp line, such as [splinequat].
const char* const kMethodsList =
    "      valid interp method should be:\n"
    "        - [linear]\n"
    "        - [spline]\n"
    "        - [linear-quat]\n"
    "        - [spline-quat]\n"
    "        - [linear-fovy]\n"
    "        - [spline-fovy]\n"
    "        - [linear-aspect-ratio]\n"
    "        - [spline-aspect-ratio]\n";

// Follows the echoed line when a define has the wrong number of parts: "define dist", "define dist
// 7 +" and "define dist 7 + 1 2" all end in this text. An unknown operator gets a shorter message
// of its own.
const char* const kDefineFormat =
    "        define format should be\n"
    "               [define <definition name> <value>].\n\n"
    "            OR [define <definition name> <value> <operator> <operand>].\n\n"
    "    where <operator> should be +, -, *, or /\n";

// Follows the message for an unknown word after the frame number on a KeyFrame line.
const char* const kSubIds =
    "       valid subID are [Break],\n"
    "                       [FPos],\n"
    "                       [FQuat],\n"
    "                       [FFov],\n"
    "                    OR [FAspect].\n";

const char* const kCut = "<cut>";  // the file ends before this line

struct Mutation {
    int line;              // 1-based line of the fixture
    const char* text;      // its replacement
    std::string expected;  // all of standard error
};

// One-line changes of the valid fixture, each with the whole error output it must give.
const std::vector<Mutation>& mutations()
{
    // Built once, on the first call, and returned by reference. Each case is applied to a fresh
    // copy of the fixture, so the cases don't add up and their order has no effect. Inserting or
    // removing a line in full.scp shifts the numbers here, both in the first column and inside the
    // messages.
    static const std::vector<Mutation> table = {
        {1, "Movie script", "Err : (line 1) Wrong/Missing script header [Movie Script]\n\n"},
        {1, kCut, "Err : (line 1) Wrong/Missing script header [Movie Script]\n\n"},
        {2, "====", "Err : (line 2) should be ----- after header [Movie Script]\n\n"},
        {2, "-----x", "Err : (line 2) should be ----- after header [Movie Script]\n\n"},
        {4, kCut, "Err : (line 3) Encounter EOF without the data.\n"},
        {4, "resolutions : 640 x 480", "Err : (line 4) missing identifier [resolution]\n\n"},
        {4, "resolution : 640 by 480",
         "Err : (line 4) format should be [resolution : <winW> x <winH>]\n\n"},
        {4, "resolution : 640 x", "Err : (line 4) format should be [resolution : <winW> x <winH>]\n\n"},
        {4, "resolution : 0 x 480", "Err : (line 4) Non-positive window sizes [0 x 480]\n\n"},
        {4, "resolution : 640 x 480 x 2",
         "Err : (line 4) format should be [resolution : <winW> x <winH>]\n\n"},
        {6, "interpolate : spline", "Err : (line 6) missing identifier [interp]\n\n"},
        {6, "interp spline", "Err : (line 6) missing token [:] after [interp]\n\n"},
        {6, "interp : spline splinequat",
         std::string("Err : (line 6) undefined interpolation method [splinequat]\n") + kMethodsList},
        {7, "nKeyFrames 4", "Err : (line 7) the format should be [nKeyFrames : <# of keyframes>]\n\n"},
        {7, "nKeyFrames : four",
         "Err : (line 7) the format should be [nKeyFrames : <# of keyframes>]\n\n"},
        {7, "nKeyFrames : 4 5", "Err : (line 7) the format should be [nKeyFrames : <# of keyframes>]\n\n"},
        {7, "numFrames : 4", "Err : (line 7) missing identifier [nFrames/nKeyFrames]\n\n"},
        {7, "nKeyFrames : -1", "Err : (line 7) number of keyframes should be positive\n\n"},
        {7, "nKeyFrames : 5",
         "Note: begin/end RotateAbout is pending.\nErr : (line 62) Encounter EOF without the data.\n"},
        {13, kCut, "Err: (line 12) no more keyframe to read?\n\n"},
        {10, "define dist 7 +", std::string("Err: (line 10) [define dist 7 +]\n") + kDefineFormat},
        {10, "define dist", std::string("Err: (line 10) [define dist]\n") + kDefineFormat},
        {10, "define dist 7 + 1 2", std::string("Err: (line 10) [define dist 7 + 1 2]\n") + kDefineFormat},
        {9, "define half Dist % 2", "Err: (line 9) [define <definition name> <value>].\n\n"},
        {14, "Keyframe 10", "Err : (line 14) Wrong keyframe header [Keyframe]\n"},
        {14, "KeyFrame", "Err : (line 14) Missing frame number after [KeyFrame]\n"},
        {14, "KeyFrame ten", "Err : (line 14) Missing frame number after [KeyFrame]\n"},
        {29, "KeyFrame 10", "Err : (line 29) incorrect frame number.\n"},
        {14, "KeyFrame 10 Brake",
         std::string("Err : (line 14) unknown identifiers [Brake] after [KeyFrame %d].\n") + kSubIds},
        {14, "KeyFrame 10 FPos 1 1", "Err : (line 14) failed to read 3 arguments after [FPos].\n"},
        {14, "KeyFrame 10 FPos 1 1 # 1", "Err : (line 14) failed to read 3 arguments after [FPos].\n"},
        {14, "KeyFrame 10 FPos 10.5 1 1",
         "Err : (line 14) level-factor (1st arg. of FPos) ranges [0.0,10.0]\n"},
        {14, "KeyFrame 10 FQuat 0 0 1",
         "Err : (line 14) in-factor (2nd arg. of FQuat) should be positive\n"},
        {14, "KeyFrame 10 FAspect 0 1 -1",
         "Err : (line 14) out-factor (3rd arg. of FAspect) should be positive\n"},
        {15, "Begn FixAtPt 0 0 0 0",
         "Err : (line 15) unknown identifier [Begn] encountered.\n"
         "      should be [-----] OR [Begin] OR [End].\n"},
        {15, "Begin FixAt 0 0 0 0",
         std::string("Err : (line 15) unknown session name [FixAt] after [Begin].\n") + kNamesList},
        {30, "End LinPosition",
         std::string("Err : (line 30) unknown session name [LinPosition] after [End].\n") + kNamesList},
        {15, "Begin LinPos SplPos",
         "Err : (line 15) [Begin SplPos] and [Begin LinPos] cannot co-exist\n"
         "       You may find your [Begin LinPos] at line: KeyFrame 10.\n"},
        {31, "Begin FixAtPt 1 1 1 1",
         "Err : (line 31) [Begin FixAtPt] has been set twice here without [End] in-between!.\n"
         "       You may find your previous [Begin FixAtPt] at line: KeyFrame 10.\n"},
        {30, "End SplPos",
         "Err : (line 30) [End SplPos] has been encountered without [Begin SplPos] before!.\n"},
        {15, "Begin FixAtPt 0 0 0",
         "Err : (line 15) Need 4 numbers for fixed pt (in PHC) after [Begin FixAtPt].\n"},
        {31, "Begin FixHeadUp 0 0",
         "Err : (line 31) Need 3 numbers for fixed pt (in PHC) after [Begin FixHeadUp].\n"},
        {31, "Begin FixHeadUp 0 0 0",
         "Err : (line 31) up vector after [Begin FixHeadUp] should be a non-zero vector of 3 "
         "numbers.\n"},
        {31, "Begin FixHeadUp 0 up 1",
         "Err : (line 31) up vector after [Begin FixHeadUp] should be a non-zero vector of 3 "
         "numbers.\n"},
        {41, "Begin SplFov RotateAbout 1 0 0 2 0 0 3",
         "Err : (line 41) Need 8 numbers for point (in PHC), axis and angle after [Begin "
         "RotateAbout].\n"},
        {41, "Begin SplFov RotateAbout 1 0 0 2 0 0 0 90",
         "Err : (line 41) rotation axis after [Begin RotateAbout] should be a non-zero vector of 3 "
         "numbers.\n"},
        {17, "viewPosition = 1 0 0 3",
         "Err : (line 17) should have identifier [viewPos] but found [viewPosition].\n"},
        {18, "dir = -1 0 0",
         "Err : (line 18) should have identifier [viewDir] OR [viewVec] but found [dir].\n"},
        {17, "viewPos 1 0 0 3", "Err : (line 17) missing [=] after [viewPos].\n"},
        {19, "upVec : 0 0 1", "Err : (line 19) missing [=] after [viewUp] OR [upVec].\n"},
        {17, "viewPos = 1 0 0", "Err : (line 17) missing the argument 4 after [viewPos].\n"},
        {18, "viewDir = -1 zero 0",
         "Err : (line 18) missing the argument 2 after [viewDir] or [viewVec].\n"},
        {18, "viewDir = 0 0 0", "Err : (line 18) viewDir should be a non-zero vector.\n"},
        {25, "viewUp = 0 0 0", "Err : (line 25) viewUp should be a non-zero vector.\n"},
        {36, "viewFOV = 0", "Err : (line 36) fovy should be positive.\n"},
        {21, "aspect = -1.5", "Err : (line 21) aspect ratio should be positive.\n"},
        {28, "Foo", "Err : (line 28) unknown identifier in [Foo].\n"},
        {33, kCut, "Err : (line 32) Encounter EOF without the data.\n"},
        {56, "End SplFov",
         "Err: [Begin RotateAbout] encountered in the line with Keyframe 100,\n"
         "     but correspond [End RotateAbout] is missing\n"},
        {40, "End FixAtPt",
         "Note: begin/end RotateAbout is pending.\n"
         "Err: [Begin FixHeadUp] encountered in the line with Keyframe 40,\n"
         "     but correspond [End FixHeadUp] is missing\n"},
    };
    return table;
}

// Works on a copy, so the caller's fixture text can be used again for the next case.
std::string mutate(const std::string& text, const Mutation& m)
{
    std::vector<std::string> lines = splitLines(text);
    // Compares pointers, not characters: a case must use kCut itself to shorten the file, since a
    // separate literal with the same text need not have the same address.
    if (m.text == kCut)
        lines.resize(m.line - 1);
    else
        lines.at(m.line - 1) = m.text;
    return joinLines(lines);
}

// Comparison in the strcmp manner, 0 for equal, handed to getDefinedValue so that the caller
// decides how names match.
int caseInsensitive(const char* a, const char* b) { return strcasecmp(a, b); }

TEST(ScriptReader, EveryMutationFailsWithItsMessageAndLeavesNothing)
{
    const std::string full = fixture("full.scp");
    for (const Mutation& m : mutations()) {
        // Names the case in the failure output, as all of them go through the same checks.
        SCOPED_TRACE("line " + std::to_string(m.line) + ": " + m.text);
        AllocCount::reset();
        auto rec = countingRecord();
        std::string err;
        // The return value and the message are checked together, then the record must look as if
        // nothing had been read, even when the error comes late in the script.
        EXPECT_EQ(loadText(*rec, mutate(full, m), &err), -1);
        EXPECT_EQ(err, m.expected);
        EXPECT_EQ(rec->nKeyFrames, 0);
        EXPECT_EQ(rec->keyFrames, nullptr);
        EXPECT_EQ(rec->nDefinitions, 0);
        EXPECT_EQ(rec->nSessions, 0);
        // The fixture asks for 640, and in most cases that line has been read before the error, so
        // 256 shows that a failed load doesn't keep the new size.
        EXPECT_EQ(rec->winW, 256);
        // Checked while rec still exists, so the failed load itself must have freed its nodes;
        // leaving them to the destructor would not pass.
        EXPECT_EQ(AllocCount::allocs(), AllocCount::frees());
    }
}

// dir and up must hold three numbers each. They are compared with an absolute tolerance because
// normalising can leave a tiny rest where 0 is expected, and EXPECT_DOUBLE_EQ allows almost
// nothing near zero.
void expectView(const ViewRecord& v, PowerVec pos, std::vector<double> dir, std::vector<double> up,
                double fovy, double aspect)
{
    EXPECT_DOUBLE_EQ(v.viewPos.x, pos.x);
    EXPECT_DOUBLE_EQ(v.viewPos.y, pos.y);
    EXPECT_DOUBLE_EQ(v.viewPos.z, pos.z);
    EXPECT_DOUBLE_EQ(v.viewPos.p, pos.p);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v.viewDir[i], dir[i], 1e-15) << "dir " << i;
        EXPECT_NEAR(v.viewUp[i], up[i], 1e-15) << "up " << i;
    }
    EXPECT_DOUBLE_EQ(v.fovy, fovy);
    EXPECT_DOUBLE_EQ(v.aspect, aspect);
}

// f points to three numbers in the order of the script's arguments: level, in, out.
void expectFactors(const double* f, double level, double in, double out)
{
    EXPECT_DOUBLE_EQ(f[0], level);
    EXPECT_DOUBLE_EQ(f[1], in);
    EXPECT_DOUBLE_EQ(f[2], out);
}

// The complete state after loading full.scp. It takes a record rather than loading one, so it can
// also prove that a later failed load changed nothing. The ASSERT lines leave only this function;
// the calling test goes on.
void expectFullRecord(MovieRecord& rec)
{
    int w = 0, h = 0;
    rec.getFrameSize(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(rec.interpMethod, kInterpSplinePos);
    EXPECT_EQ(rec.interpMethodQuat, kInterpSplineQuat);
    EXPECT_EQ(rec.interpMethodFovy, kInterpLinearFovy);
    EXPECT_EQ(rec.interpMethodAspect, kInterpSplineAspect);
    ASSERT_EQ(rec.nKeyFrames, 4);
    // Counted from the first key to the last, both included: script frames 10 to 101 give 101 - 10
    // + 1 = 92.
    EXPECT_EQ(rec.getNumFrames(), 92);

    // Definitions: names compared exactly, values looked up without regard to case.
    ASSERT_EQ(rec.nDefinitions, 4);
    // Names that differ only in case are separate entries, kept in script order.
    const char* names[4] = {"Dist", "half", "dist", "Half"};
    const double values[4] = {2.5, 5.0, 7.0, 1.0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(rec.definitionNames[i], names[i]);
        EXPECT_DOUBLE_EQ(rec.definitionValues[i], values[i]);
    }
    // A lookup that ignores case takes the first entry that matches: HALF finds half (5.0) before
    // Half (1.0), and DIST finds Dist (2.5) before dist (7.0). A text that matches no name is read
    // as a number, and gives 0 if it isn't one.
    EXPECT_DOUBLE_EQ(rec.getDefinedValue(caseInsensitive, "HALF"), 5.0);
    EXPECT_DOUBLE_EQ(rec.getDefinedValue(caseInsensitive, "DIST"), 2.5);
    EXPECT_DOUBLE_EQ(rec.getDefinedValue(caseInsensitive, "-3.5"), -3.5);
    EXPECT_DOUBLE_EQ(rec.getDefinedValue(caseInsensitive, "none"), 0.0);

    // Sessions in the order of their End.
    ASSERT_EQ(rec.nSessions, 5);
    // Each row is session, begin key, end key. The position in this table matters, as key frames
    // refer to their sessions by index: FixAtPt is 1 and FixHeadUp is 2 in the checks below.
    const int ids[5][3] = {{kSessionLinPos, 0, 1},
                           {kSessionFixAtPt, 0, 2},
                           {kSessionFixHeadUp, 1, 2},
                           {kSessionRotateAbout, 2, 3},
                           {kSessionSplFov, 2, 3}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rec.sessions[i].sessionID, ids[i][0]) << i;
        EXPECT_EQ(rec.sessions[i].beginKF, ids[i][1]) << i;
        EXPECT_EQ(rec.sessions[i].endKF, ids[i][2]) << i;
    }
    const MovieSession& fix = rec.sessions[1];
    EXPECT_EQ(fix.fixedPt.x, 0.0);
    EXPECT_EQ(fix.fixedPt.p, 0.0);
    EXPECT_DOUBLE_EQ(rec.sessions[2].headUp[2], 1.0);  // normalised from (0, 0, 2)
    const MovieSession& rot = rec.sessions[3];
    EXPECT_DOUBLE_EQ(rot.rotatePoint[0], 1.0);
    EXPECT_DOUBLE_EQ(rot.rotatePoint[3], 2.0);
    EXPECT_DOUBLE_EQ(rot.rotateAxis[2], 1.0);
    EXPECT_DOUBLE_EQ(rot.rotateAngle, 90.0);

    KeyFrame* k[4];
    for (int i = 0; i < 4; ++i) {
        k[i] = node(rec, i);
        ASSERT_NE(k[i], nullptr);
        EXPECT_EQ(k[i]->index, i);
    }
    // Both ends of the list must be closed, since walks along next stop at null.
    EXPECT_EQ(k[0]->prev, nullptr);
    EXPECT_EQ(k[3]->next, nullptr);
    EXPECT_EQ(k[1]->prev, k[0]);

    // Frames strictly between the previous key and this one. The keys stand at 10, 40, 100 and
    // 101, so the last three have 29, 59 and 0. The first key holds its own frame number, 10,
    // which doesn't count towards the length: 29 + 59 + 0 plus 4 keys is 92.
    const int inBetween[4] = {10, 29, 59, 0};
    // Columns are position, orientation, field of view and aspect. A session changes the method
    // from its begin key up to, but not including, its end key: LinPos over keys 0 to 1 gives
    // linear (1) at key 0 only, and SplFov over 2 to 3 gives spline (32) at key 2 only.
    const int methods[4][4] = {{1, 8, 16, 128}, {2, 8, 16, 128}, {2, 8, 32, 128}, {2, 8, 16, 128}};
    // Index into the session table, -1 for none. The end key is left out here too: FixAtPt runs
    // from key 0 to 2 but marks only 0 and 1.
    const int fixAt[4] = {1, 1, -1, -1};
    const int fixUp[4] = {-1, 2, -1, -1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(k[i]->nFrameFrm, inBetween[i]);
        EXPECT_EQ(k[i]->interpMethod, methods[i][0]);
        EXPECT_EQ(k[i]->interpMethodQuat, methods[i][1]);
        EXPECT_EQ(k[i]->interpMethodFovy, methods[i][2]);
        EXPECT_EQ(k[i]->interpMethodAspect, methods[i][3]);
        EXPECT_EQ(k[i]->fixAtPtSession, fixAt[i]);
        EXPECT_EQ(k[i]->fixHeadUpSession, fixUp[i]);
        EXPECT_EQ(k[i]->isBreak, i == 1 ? 1 : 0);
        EXPECT_EQ(k[i]->userGuideIn, i == 2 ? 1 : 0);
        EXPECT_EQ(k[i]->userGuideOut, i == 0 ? 1 : 0);
    }
    expectFactors(k[0]->posFactor, 0.5, 2, 3);
    expectFactors(k[0]->quatFactor, 0, 1.5, 1);
    expectFactors(k[0]->fovFactor, 0, 1, 1);
    expectFactors(k[1]->fovFactor, 1, 1, 1);
    expectFactors(k[1]->posFactor, 0, 1, 1);
    expectFactors(k[2]->aspectFactor, 0, 0.5, 0.5);
    expectFactors(k[3]->quatFactor, 0, 1, 1);

    // Views after the sessions: keys 1 and 2 are turned at the origin with the head up,
    // key 2 too though both sessions end there.
    const double r5 = 1.0 / std::sqrt(5.0);
    expectView(k[0]->view, {1, 0, 0, 3}, {-1, 0, 0}, {0, 0, 1}, 45, 1.5);
    expectView(k[1]->view, {0, 1, 0, 3}, {0, -1, 0}, {0, 0, 1}, 30, 1.25);
    // From (-1, 0, 0.5) the way to the origin is (1, 0, -0.5), which normalises to (2, 0, -1) /
    // sqrt(5). Taking the part along that direction out of the head-up vector (0, 0, 1) leaves
    // (0.4, 0, 0.8), or (1, 0, 2) / sqrt(5).
    expectView(k[2]->view, {-1, 0, 0.5, 3}, {2 * r5, 0, -r5}, {r5, 0, 2 * r5}, 60, 1);
    expectView(k[3]->view, {-1, 0, 0.6, 3}, {0, 0, -1}, {0, 1, 0}, 60, 1);
    // Guides from the script stay as written.
    expectView(k[0]->guideOut, {1, 0.5, 0, 3}, {-1, 0, 0}, {0, 0, 1}, 44, 1.5);
    // The direction (0, 1, -1) is neither normalised nor turned to the origin, although the view
    // of the same key is.
    expectView(k[2]->guideIn, {-1, -0.5, 0.5, 3}, {0, 1, -1}, {0, 1, 0}, 55, 1);
}

TEST(ScriptReader, FullScriptFieldByField)
{
    AllocCount::reset();
    {
        auto rec = countingRecord();
        std::string err;
        ASSERT_EQ(loadText(*rec, fixture("full.scp"), &err), 1);
        // A note can come with a successful load, so an empty error text is not the test for
        // success.
        EXPECT_EQ(err, "Note: begin/end RotateAbout is pending.\n");
        expectFullRecord(*rec);
        // One allocation for each key frame; definitions and sessions add none.
        EXPECT_EQ(AllocCount::allocs(), 4);
    }
    // Outside the inner block, because the nodes of a loaded record are released when the record
    // is destroyed.
    EXPECT_EQ(AllocCount::frees(), 4);
}

TEST(ScriptReader, CrLfAndNoFinalLineEndReadTheSame)
{
    std::string crlf;
    for (const std::string& l : splitLines(fixture("full.scp")))
        crlf += l + "\r\n";
    auto rec = std::make_unique<MovieRecord>();
    std::string err;
    ASSERT_EQ(loadText(*rec, crlf, &err), 1) << err;
    expectFullRecord(*rec);

    std::string open = fixture("full.scp");
    // Drops the final line feed, so the last line of the script ends at the end of the file.
    open.pop_back();
    auto rec2 = std::make_unique<MovieRecord>();
    ASSERT_EQ(loadText(*rec2, open, &err), 1) << err;
    expectFullRecord(*rec2);
}

// The names have 2, 6 and 14 letters because the echo pads them differently, and abcdef comes
// twice to bring out the duplicate mark. Here nFrames counts key frames, like nKeyFrames: the
// script says 2 although it spans frames 0 to 5.
const char* const kTwoKeys =
    "Movie Script\n"
    "-----\n"
    "resolution : 320 x 200\n"
    "interp : spline-quat\n"
    "nFrames : 2\n"
    "define ab 1\n"
    "define abcdef 2.5\n"
    "define abcdefghijklmn 3\n"
    "define abcdef 4\n"
    "KeyFrame 0 FPos 1 1 1\n"
    "-----\n"
    "viewPos = 1 2 3 0\n"
    "viewDir = 0 0 -1\n"
    "viewUp = 0 1 0\n"
    "fovy = 45\n"
    "aspect = 1\n"
    "KeyFrame 5\n"
    "-----\n"
    "viewPos = 1 2 4 0\n"
    "viewDir = 0 0 -1\n"
    "viewUp = 0 1 0\n"
    "fovy = 45\n"
    "aspect = 1\n"
    "GuideFrame Out\n"
    "viewPos = 1 2 4 0\n"
    "viewDir = 0 0 -1\n"
    "viewUp = 0 1 0\n"
    "fovy = 45\n"
    "aspect = 1\n";

TEST(ScriptReader, EchoesWhenNotQuiet)
{
    TempFile f(kTwoKeys);
    auto rec = std::make_unique<MovieRecord>();
    int rc = 0;
    // The second argument of loadRecord is the quiet flag; 0 turns the echo on.
    const std::string out = captureStdout([&] { rc = rec->loadRecord(f.path(), 0); });
    EXPECT_EQ(rc, 1);
    const std::string view0 =
        "\tviewPos\t= 1.000000 2.000000 3.000000 0.000000\n"
        "\tviewDir\t= 0.000000 0.000000 -1.000000\n"
        "\tviewUp\t= 0.000000 1.000000 0.000000\n"
        "\tfovy\t= 45.000000\n"
        "\taspect\t= 1.000000\n";
    // Differs from view0 only in the third number of viewPos. It appears twice in the expected
    // text, for key 1 and for its out guide, which repeats the same view.
    const std::string view1 =
        "\tviewPos\t= 1.000000 2.000000 4.000000 0.000000\n"
        "\tviewDir\t= 0.000000 0.000000 -1.000000\n"
        "\tviewUp\t= 0.000000 1.000000 0.000000\n"
        "\tfovy\t= 45.000000\n"
        "\taspect\t= 1.000000\n";
    // The interp line of the script names only spline-quat, yet the echo lists all four methods,
    // with linear filled in for the rest.
    EXPECT_EQ(out, std::string("loading script file [") + f.path() + "]...\n" +
                       "\n"
                       "resolution : 320 x 200\n"
                       "interp     : linear spline-quat linear-fovy linear-aspect-ratio\n"
                       "nFrames    : 2\n"
                       "\n"
                       "read definition [ ab   1.0000 ]\n"
                       "read definition [ abcdef\t\t\t   2.5000 ]\n"
                       "read definition [ abcdefghijklmn\t\t   3.0000 ]\n"
                       "read definition [ abcdef\t\t\t   4.0000 ] (duplicate)\n"
                       "\n"
                       "Reading 2 keyframes ......\n"
                       "    reading keyframe 0 (frame 0)\n"
                       "\t-> FPos 1.000000 1.000000 1.000000\n" +
                       view0 + "    reading keyframe 1 (frame 5)\n" + view1 +
                       "\t[GuideFrame Out]\n" + view1 + "finished\n");
    // Quiet: nothing at all.
    auto rec2 = std::make_unique<MovieRecord>();
    EXPECT_EQ(captureStdout([&] { rc = rec2->loadRecord(f.path(), 1); }), "");
}

TEST(ScriptReader, SmallerCases)
{
    const std::string head = "Movie Script\n-----\nresolution : 100 x 50\ninterp :\n";
    auto rec = std::make_unique<MovieRecord>();
    std::string err;
    // No key frames: a warning and an empty movie; an empty interp line keeps linear methods.
    ASSERT_EQ(loadText(*rec, head + "nKeyFrames : 0\ndefine a 2\ndefine b a * 3\ndefine B 1\n", &err), 1);
    EXPECT_EQ(err, "warning: no keyframe in the scp file.\n");
    EXPECT_EQ(rec->getNumFrames(), 0);
    EXPECT_EQ(rec->winW, 100);
    // The linear values are the smaller of the two in each channel, so the sum 85 can only come
    // from four linear methods.
    EXPECT_EQ(rec->interpMethod + rec->interpMethodQuat + rec->interpMethodFovy +
                  rec->interpMethodAspect,
              1 + 4 + 16 + 64);
    ASSERT_EQ(rec->nDefinitions, 3);
    // b is a * 3 with a = 2: an operand may be an earlier definition.
    EXPECT_DOUBLE_EQ(rec->definitionValues[1], 6.0);
    // b (6.0) comes before B (1.0) in the table and wins even for an exact "B".
    EXPECT_DOUBLE_EQ(rec->getDefinedValue(caseInsensitive, "B"), 6.0);  // the first that matches

    // Begin and End on one key frame: a warning, nothing recorded; level 10 is in range.
    const std::string view =
        "-----\nviewPos = 0 0 1 0\nviewDir = 0 0 -1\nviewUp = 0 1 0\nfovy = 45\naspect = 1\n";
    auto rec2 = std::make_unique<MovieRecord>();
    ASSERT_EQ(loadText(*rec2,
                       head + "nKeyFrames : 2\nKeyFrame 0 FPos 10 1 1\nBegin LinQuat\nEnd LinQuat\n" + view +
                           "KeyFrame 3\n" + view + "trailing text after the last block\n",
                       &err),
              1);
    EXPECT_EQ(err, "Warning : (line 8) same [Begin LinQuat] and [End LinQuat] here -- effect ignored.\n");
    EXPECT_EQ(rec2->nSessions, 0);
    // Keys at frames 0 and 3 with two frames between them. The text after the last block raises no
    // error, as the announced number of keys has been read by then.
    EXPECT_EQ(rec2->getNumFrames(), 4);
    EXPECT_EQ(rec2->keyFrames->posFactor[0], 10.0);

    auto rec3 = std::make_unique<MovieRecord>();
    // The quiet flag silences the echo but not errors, which go to standard error.
    EXPECT_EQ(captureStderr([&] { EXPECT_EQ(rec3->loadRecord("/nonexistent/movie.scp", 1), -1); }),
              "Err : Can't open [/nonexistent/movie.scp]\n");
}

TEST(ScriptReader, TableLimits)
{
    std::string defs = "Movie Script\n-----\nresolution : 1 x 1\ninterp :\nnKeyFrames : 0\n";
    for (int i = 0; i <= kMaxDefinitions; ++i)
        defs += "define d" + std::to_string(i) + " " + std::to_string(i) + "\n";
    auto rec = std::make_unique<MovieRecord>();
    std::string err;
    EXPECT_EQ(loadText(*rec, defs, &err), -1);
    EXPECT_EQ(err, "Err: (line 1030) too many definitions in script file (max:1024)\n\n");
    EXPECT_EQ(rec->nDefinitions, 0);

    // 257 sessions need 258 key frames; block b starts at line 6 + 9 b.
    const int blocks = kMaxSessions + 2;
    std::string s = "Movie Script\n-----\nresolution : 1 x 1\ninterp :\nnKeyFrames : " +
                    std::to_string(blocks) + "\n";
    for (int b = 0; b < blocks; ++b) {
        s += "KeyFrame " + std::to_string(b) + "\n";
        // Block 0 has nothing to close; the blank line keeps it at nine lines so that the line
        // formula holds for every block.
        s += b == 0 ? "\n" : "End LinPos\n";
        s += "Begin LinPos\n";
        s += "-----\nviewPos = 0 0 1 0\nviewDir = 0 0 -1\nviewUp = 0 1 0\nfovy = 45\naspect = 1\n";
    }
    AllocCount::reset();
    auto rec2 = countingRecord();
    EXPECT_EQ(loadText(*rec2, s, &err), -1);
    EXPECT_EQ(err, "Err: (line " + std::to_string(6 + 9 * (kMaxSessions + 1) + 1) +
                       ") too many [Begin-End] sessions in script file (max:256)\n\n");
    EXPECT_EQ(AllocCount::allocs(), AllocCount::frees());
}

TEST(ScriptReader, AllocationFailureReleasesTheNodes)
{
    // Lets two allocations succeed and makes the third fail, which is the one for the third key
    // frame. The failed attempt isn't counted, hence 2 and 2 below.
    AllocCount::reset(2);
    auto rec = countingRecord();
    std::string err;
    EXPECT_EQ(loadText(*rec, fixture("full.scp"), &err), -1);
    EXPECT_EQ(err, "Err : (line 39) MovieRecord::loadRecord : Can't allocate memory for KeyFrames!\n");
    EXPECT_EQ(rec->nKeyFrames, 0);
    EXPECT_EQ(AllocCount::allocs(), 2);
    EXPECT_EQ(AllocCount::frees(), 2);
}

// A second script continues the script frame numbers of the first.
TEST(ScriptReader, AppendContinuesFromTheLastFrame)
{
    // %F is a placeholder for the frame number, filled in by withFrame; it is not a printf format.
    const std::string tail = std::string("Movie Script\n-----\nresolution : 320 x 240\ninterp :\n") +
                             "nKeyFrames : 1\nKeyFrame %F\n-----\nviewPos = 5 0 0 3\n"
                             "viewDir = -1 0 0\nviewUp = 0 0 1\nfovy = 45\naspect = 1\n";
    auto withFrame = [&](int f) {
        std::string t = tail;
        t.replace(t.find("%F"), 2, std::to_string(f));
        return t;
    };
    AllocCount::reset();
    auto rec = countingRecord();
    std::string err;
    ASSERT_EQ(loadText(*rec, fixture("full.scp")), 1);
    ASSERT_EQ(rec->getNumFrames(), 92);  // script frames 10 to 101

    // Frame 101 is already the last one, and an appended key must come strictly after it.
    EXPECT_EQ(loadText(*rec, withFrame(101), &err), -1);
    EXPECT_EQ(err, "Err : (line 6) incorrect frame number.\n");
    // The failed load left the record as it was.
    expectFullRecord(*rec);
    // Four nodes from the first script and one from the refused one; only that one has been freed,
    // and the first four still belong to rec.
    EXPECT_EQ(AllocCount::allocs(), 5);
    EXPECT_EQ(AllocCount::frees(), 1);

    ASSERT_EQ(loadText(*rec, withFrame(150), &err), 1) << err;
    EXPECT_EQ(rec->nKeyFrames, 5);
    // 150 - 101 - 1 = 48 frames lie between the old last key and the new one; with the key itself
    // the movie grows by 49.
    EXPECT_EQ(node(*rec, 4)->nFrameFrm, 48);
    EXPECT_EQ(rec->getNumFrames(), 92 + 49);
    EXPECT_EQ(rec->winW, 320);
    EXPECT_EQ(rec->nSessions, 0);  // replaced by the second script's
    // The old keys lose their session indices as well, because the table those pointed into has
    // been replaced.
    for (KeyFrame* kf = rec->keyFrames; kf; kf = kf->next) {
        EXPECT_EQ(kf->fixAtPtSession, -1);
        EXPECT_EQ(kf->fixHeadUpSession, -1);
    }
    ViewRecord v{};
    // Frames count from 0, so 92 + 48 = 140 is the last of 141 and shows the appended key's view.
    EXPECT_EQ(rec->getView(92 + 48, &v), 1);
    EXPECT_EQ(v.viewPos.x, 5.0);
}

TEST(ScriptReader, FailedLoadRestoresDefinitionsAndSessions)
{
    auto rec = std::make_unique<MovieRecord>();
    ASSERT_EQ(loadText(*rec, fixture("full.scp")), 1);
    // Redefines half, adds a name, opens a session, then fails in a key-frame block.
    const std::string view = "viewPos = 1 0 0 3\nviewDir = -1 0 0\nviewUp = 0 0 1\n";
    const std::string bad =
        "Movie Script\n-----\nresolution : 320 x 240\ninterp : linear\nnKeyFrames : 2\n"
        "define half 9\ndefine extra 3\nKeyFrame 200\nBegin LinPos\n-----\n" + view +
        "fovy = 10\naspect = 1\nKeyFrame 210\nEnd LinPos\n-----\n" + view + "fovy = -1\naspect = 1\n";
    std::string err;
    EXPECT_EQ(loadText(*rec, bad, &err), -1);
    EXPECT_EQ(err, "Err : (line 22) fovy should be positive.\n");
    // Looks for the old values again: half back at 5.0, four definitions without extra, five
    // sessions and a size of 640 x 480.
    expectFullRecord(*rec);
}

}  // namespace
