// The movie-script reader: MovieRecord::loadRecord.

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/textline.h"
#include "foundation/vec.h"
#include "movie/movierecord.h"

namespace {

// Frame numbers stay below this so that frame counts fit an int.
constexpr long long kMaxFrameNumber = INT_MAX - 1;

// Three-way comparison that ignores letter case, with the sign convention of strcmp.
// readDefinition hands it to MovieRecord::getDefinedValue, so its signature has to stay what that
// call expects.
int caseCompare(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        // tolower is undefined for negative values other than EOF, and a plain char may be
        // negative for bytes above 127, hence the cast.
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb)
            return ca - cb;
        // Reached only when both characters are equal, so a zero here means both strings end
        // together. A shorter string leaves one step earlier: "ab" against "abc" compares 0 with
        // 'c' and returns a negative value.
        if (ca == 0)
            return 0;
    }
}

// The whole word is an integer in [lo, hi].
bool parseInteger(const char* word, long long lo, long long hi, long long* out)
{
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE from an
    // earlier call would reject a good word.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(word, &end, 10);
    // end == word catches a word with no digits, *end catches trailing text such as "12x", and
    // ERANGE catches values that strtoll clamped, which would otherwise pass when lo and hi are
    // the full long long range. On failure *out is left untouched.
    if (end == word || *end != '\0' || errno == ERANGE || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// The whole word is a finite number.
bool parseNumber(const char* word, double* out)
{
    char* end = nullptr;
    const double v = std::strtod(word, &end);
    // strtod accepts "inf" and "nan" and turns an overflowing "1e999" into infinity; the isfinite
    // test refuses all three. As in parseInteger, *out is written only on success.
    if (end == word || *end != '\0' || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// Factor and session values: the leading number of the word, 0 when there is none.
double numberOrZero(const char* word)
{
    // More lenient than parseNumber: "2.5abc" gives 2.5, while "abc" and "inf" both give 0.
    // Callers cannot tell a typed 0 from an unreadable word, so those that must tell them apart
    // use parseNumber.
    const double v = std::strtod(word, nullptr);
    return std::isfinite(v) ? v : 0.0;
}

// The line, past leading white space, begins with prefix.
bool lineBegins(const char* line, const char* prefix)
{
    while (*line && isTextSpace(*line))
        ++line;
    // This is a prefix test, not a whole-word test: "KeyFrames" also begins with "KeyFrame".
    // readBlock uses it to choose a branch, and readKeyFrameLine then checks the complete word.
    return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// Bounded word cursor over one line; a word is never longer than the line.
struct Words {
    // The cursor points into the caller's line and copies nothing, so a Words built on buf_ is of
    // use only until the next nextLine call refills that buffer. The empty word makes is() well
    // defined before the first next().
    explicit Words(const char* line) : cursor(line) { word[0] = '\0'; }
    bool next() { return scanWord(&cursor, word, sizeof word) != WordScan::None; }
    bool is(const char* s) const { return std::strcmp(word, s) == 0; }
    const char* cursor;
    // Same size as the line buffer and as the local arrays that receive words, which is why the
    // strcpy calls from this member need no length check. Shrinking one of those arrays alone
    // would break that.
    char word[kTextLineSize];
};

// Reads one script into staging members and moves the result into the record at the end. run
// drives the parse in the fixed order of the script's sections; each read method returns false
// after a failure, and run then returns -1. The destructor undoes whatever was not committed, so
// error paths need no cleanup of their own. An object serves a single run: the destructor restores
// the definitions from what run saved, and without run it would set the definition count to 0.
class ScriptReader {
public:
    ScriptReader(MovieRecord& rec, int quiet) : rec_(rec), quiet_(quiet != 0) {}
    ~ScriptReader();
    int run(const char* filename);

private:
    bool readHeader();
    bool readResolution();
    bool readInterp();
    bool readCount();
    bool readDefinitions();
    bool readDefinition();
    bool readBlock(int block, bool last);
    bool readKeyFrameLine(KeyFrame* kf, int block);
    bool readFactors(Words& w, double factor[3]);
    bool readSessionLine(int block);
    bool beginSession(Words& w, int keyIndex);
    bool endSession(const char* name, int keyIndex);
    bool readView(ViewRecord* view);
    bool readViewLine(const char* kw, const char* alt, int n, double* values);
    bool checkClosed();
    void commit();
    void printSessionNames();
    // The format positions are 2 and 3 because the implicit this pointer counts as argument 1.
    void echo(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    bool nextLine(bool allowEOF)
    {
        // Replaces buf_, and passes line_ by address so that error messages can name the current
        // line. With allowEOF false the callers simply return false and print nothing themselves.
        return MovieRecord::readNextLine(buf_, sizeof buf_, fp_, &line_, allowEOF);
    }

    // Held by reference, so the record must outlive the reader; the destructor still writes to it.
    MovieRecord& rec_;
    bool quiet_;
    std::FILE* fp_ = nullptr;
    int line_ = 0;
    char buf_[kTextLineSize];

    // What the script sets; the record takes it only when the whole script has been read.
    int winW_ = 0, winH_ = 0;
    // One slot per channel: 0 position, 1 quaternion, 2 fovy, 3 aspect. The same order is used by
    // the tables in run and readInterp and by the copies in readBlock and commit. The linear
    // defaults stand for a channel that the interp line does not mention.
    int methods_[4] = {kInterpLinearPos, kInterpLinearQuat, kInterpLinearFovy, kInterpLinearAspect};
    int nBlocks_ = 0;
    KeyFrame* first_ = nullptr;  // staged nodes, not yet in the record's list
    KeyFrame* last_ = nullptr;
    std::vector<MovieSession> sessions_;
    int base_ = 0;               // index of the first staged node in the record
    // Starts at -1 so that a first key frame numbered 0 passes the "greater than the previous"
    // test and gets 0 frames in between.
    long long prevFrame_ = -1;   // script frame number of the previous key frame
    long long frame_ = 0;        // script frame number of the block being read
    // Tells the destructor whether the staged data now belongs to the record or has to be dropped.
    bool committed_ = false;

    // Definitions are written into the record as they are read (later lines look them up);
    // these restore it when the script fails.
    int savedNDefinitions_ = 0;
    std::vector<double> savedValues_;

    // Open sessions per id: where they were opened and the values of their Begin.
    bool open_[kNumSessionTypes] = {};
    int openKF_[kNumSessionTypes] = {};
    long long openFrame_[kNumSessionTypes] = {};
    MovieSession held_[kNumSessionTypes] = {};
};

// Closes the file on every path, then rolls back unless commit ran: staged nodes are freed and the
// definition table gets back its old count and values. Names need no restoring, because a script
// only appends new names past the saved count or changes the value of an existing one.
ScriptReader::~ScriptReader()
{
    if (fp_)
        std::fclose(fp_);
    if (committed_)
        return;
    for (KeyFrame* kf = first_; kf;) {
        // The link must be read before freeFn, since the node's memory is gone afterwards. freeFn
        // is the counterpart of the allocFn call in readBlock.
        KeyFrame* next = kf->next;
        rec_.freeFn(kf);
        kf = next;
    }
    rec_.nDefinitions = savedNDefinitions_;
    for (int i = 0; i < savedNDefinitions_; ++i)
        rec_.definitionValues[i] = savedValues_[i];
}

// Progress output on stdout, dropped when quiet is set. Errors and warnings go straight to stderr
// and are printed even then.
void ScriptReader::echo(const char* fmt, ...)
{
    if (quiet_)
        return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stdout, fmt, ap);
    va_end(ap);
}

// Returns 1 when the script was read and committed, -1 otherwise. A null filename is reported as
// an empty name and fails like a file that cannot be opened.
int ScriptReader::run(const char* filename)
{
    const char* name = filename ? filename : "";
    echo("loading script file [%s]...\n", name);
    if (rec_.nKeyFrames > 0)
        echo("(append to tail of current recorded keyframes)\n");
    // This snapshot has to come before the first return, because the destructor restores from it
    // even when the file cannot be opened.
    savedNDefinitions_ = rec_.nDefinitions;
    savedValues_.assign(rec_.definitionValues, rec_.definitionValues + rec_.nDefinitions);
    // Key frame indices run through the whole record: with 5 frames already recorded, block 2 of
    // this script becomes index 7. Sessions store their begin and end in the same numbering.
    base_ = rec_.nKeyFrames;
    // The first new key frame follows the last recorded one in the script's own numbering.
    for (KeyFrame* kf = rec_.keyFrames; kf; kf = kf->next)
        prevFrame_ += kf->nFrameFrm + 1LL;

    fp_ = filename ? std::fopen(filename, "r") : nullptr;
    if (!fp_) {
        std::fprintf(stderr, "Err : Can't open [%s]\n", name);
        return -1;
    }
    if (!readHeader() || !readResolution() || !readInterp() || !readCount())
        return -1;

    // Column 0 is the linear spelling and column 1 the spline one. The test against kLinear below
    // picks the column, so both tables must keep the channel order of methods_.
    static const char* const kMethodWords[4][2] = {
        {" linear", " spline"},
        {" linear-quat", " spline-quat"},
        {" linear-fovy", " spline-fovy"},
        {" linear-aspect-ratio", " spline-aspect-ratio"},
    };
    static const int kLinear[4] = {kInterpLinearPos, kInterpLinearQuat, kInterpLinearFovy,
                                   kInterpLinearAspect};
    echo("\n");
    echo("resolution : %d x %d\n", winW_, winH_);
    echo("interp     :");
    for (int c = 0; c < 4; ++c)
        echo("%s", kMethodWords[c][methods_[c] == kLinear[c] ? 0 : 1]);
    echo("\n");
    echo("nFrames    : %d\n", nBlocks_);
    echo("\n");

    // On success with key frames to read, buf_ already holds the first line that is not a
    // definition, and the first readBlock starts from that line rather than reading a new one.
    if (!readDefinitions())
        return -1;

    // A script without key frames is still a success: it gives a warning, and commit then takes
    // over window size, interpolation methods and definitions but leaves key frames and sessions
    // alone.
    if (nBlocks_ == 0) {
        std::fprintf(stderr, "warning: no keyframe in the scp file.\n");
    } else {
        echo("Reading %d keyframes ......\n", nBlocks_);
        for (int i = 0; i < nBlocks_; ++i)
            if (!readBlock(i, i == nBlocks_ - 1))
                return -1;
        // Can be checked only after the last block, since an End may stand in any later block than
        // its Begin.
        if (!checkClosed())
            return -1;
    }
    // Nothing after this point can fail, so the record changes its key frames and sessions
    // completely or not at all.
    commit();
    echo("finished\n");
    return 1;
}

bool ScriptReader::readHeader()
{
    // The two header lines are read with readTextLine directly and must match as they stand, the
    // title exactly and the second as a dash line. When no line could be read, the message names
    // the line after the last one read.
    bool got = readTextLine(fp_, buf_, sizeof buf_, &line_);
    if (!got || std::strcmp(buf_, "Movie Script") != 0) {
        std::fprintf(stderr, "Err : (line %d) Wrong/Missing script header [Movie Script]\n\n",
                     got ? line_ : line_ + 1);
        return false;
    }
    got = readTextLine(fp_, buf_, sizeof buf_, &line_);
    if (!got || !MovieRecord::isDashLine(buf_)) {
        std::fprintf(stderr, "Err : (line %d) should be ----- after header [Movie Script]\n\n",
                     got ? line_ : line_ + 1);
        return false;
    }
    return true;
}

bool ScriptReader::readResolution()
{
    if (!nextLine(false))
        return false;
    Words w(buf_);
    if (!w.next() || !w.is("resolution")) {
        std::fprintf(stderr, "Err : (line %d) missing identifier [resolution]\n\n", line_);
        return false;
    }
    long long width = 0, height = 0;
    // The chained ok stops reading words at the first mismatch, so one message covers every format
    // error. The closing !w.next() refuses extra words.
    bool ok = w.next() && w.is(":");
    // The full int range is accepted here so that a size such as 0 or -5 reaches the more exact
    // message about non-positive sizes below; the casts to int cannot lose anything.
    ok = ok && w.next() && parseInteger(w.word, INT_MIN, INT_MAX, &width);
    ok = ok && w.next() && w.is("x");
    ok = ok && w.next() && parseInteger(w.word, INT_MIN, INT_MAX, &height);
    ok = ok && !w.next();
    if (!ok) {
        std::fprintf(stderr, "Err : (line %d) format should be [resolution : <winW> x <winH>]\n\n",
                     line_);
        return false;
    }
    winW_ = static_cast<int>(width);
    winH_ = static_cast<int>(height);
    if (winW_ < 1 || winH_ < 1) {
        std::fprintf(stderr, "Err : (line %d) Non-positive window sizes [%d x %d]\n\n", line_, winW_,
                     winH_);
        return false;
    }
    return true;
}

bool ScriptReader::readInterp()
{
    if (!nextLine(false))
        return false;
    Words w(buf_);
    if (!w.next() || !w.is("interp")) {
        std::fprintf(stderr, "Err : (line %d) missing identifier [interp]\n\n", line_);
        return false;
    }
    if (!w.next() || !w.is(":")) {
        std::fprintf(stderr, "Err : (line %d) missing token [:] after [interp]\n\n", line_);
        return false;
    }
    static const struct {
        const char* word;
        int channel;
        int code;
    } kMethods[] = {
        {"linear", 0, kInterpLinearPos},
        {"spline", 0, kInterpSplinePos},
        {"linear-quat", 1, kInterpLinearQuat},
        {"spline-quat", 1, kInterpSplineQuat},
        {"linear-fovy", 2, kInterpLinearFovy},
        {"spline-fovy", 2, kInterpSplineFovy},
        {"linear-aspect-ratio", 3, kInterpLinearAspect},
        {"spline-aspect-ratio", 3, kInterpSplineAspect},
    };
    // Words are applied from left to right and a later one wins within its channel: "linear spline
    // spline-quat" ends with spline position and spline quaternion, while fovy and aspect stay
    // linear. An empty list after the colon is accepted and keeps all defaults.
    while (w.next()) {
        bool known = false;
        for (const auto& m : kMethods) {
            if (w.is(m.word)) {
                methods_[m.channel] = m.code;
                known = true;
                break;
            }
        }
        if (!known) {
            std::fprintf(stderr, "Err : (line %d) undefined interpolation method [%s]\n", line_,
                         w.word);
            std::fprintf(stderr, "      valid interp method should be:\n");
            std::fprintf(stderr, "        - [linear]\n");
            std::fprintf(stderr, "        - [spline]\n");
            std::fprintf(stderr, "        - [linear-quat]\n");
            std::fprintf(stderr, "        - [spline-quat]\n");
            std::fprintf(stderr, "        - [linear-fovy]\n");
            std::fprintf(stderr, "        - [spline-fovy]\n");
            std::fprintf(stderr, "        - [linear-aspect-ratio]\n");
            std::fprintf(stderr, "        - [spline-aspect-ratio]\n");
            return false;
        }
    }
    return true;
}

bool ScriptReader::readCount()
{
    if (!nextLine(false))
        return false;
    Words w(buf_);
    char first[kTextLineSize] = "";
    long long n = 0;
    bool ok = w.next();
    // The identifier is saved because w.word is overwritten by the following words. Its spelling
    // is checked after the format, so a malformed line gets the format message whatever its first
    // word is.
    if (ok)
        std::strcpy(first, w.word);
    ok = ok && w.next() && w.is(":");
    ok = ok && w.next() && parseInteger(w.word, INT_MIN, INT_MAX, &n);
    ok = ok && !w.next();
    if (!ok) {
        std::fprintf(stderr, "Err : (line %d) the format should be [nKeyFrames : <# of keyframes>]\n\n",
                     line_);
        return false;
    }
    if (std::strcmp(first, "nFrames") != 0 && std::strcmp(first, "nKeyFrames") != 0) {
        std::fprintf(stderr, "Err : (line %d) missing identifier [nFrames/nKeyFrames]\n\n", line_);
        return false;
    }
    // Zero passes and leads to the warning branch in run.
    if (n < 0) {
        std::fprintf(stderr, "Err : (line %d) number of keyframes should be positive\n\n", line_);
        return false;
    }
    nBlocks_ = static_cast<int>(n);
    return true;
}

// Reads define lines until another kind of line appears and leaves that line in buf_ for
// readBlock. Reaching the end of the file is an error only when the script announced key frames.
bool ScriptReader::readDefinitions()
{
    for (;;) {
        if (!nextLine(true)) {
            if (nBlocks_ > 0) {
                std::fprintf(stderr, "Err: (line %d) no more keyframe to read?\n\n", line_);
                return false;
            }
            break;
        }
        Words w(buf_);
        if (!w.next() || !w.is("define"))
            break;
        if (!readDefinition())
            return false;
    }
    echo("\n");
    return true;
}

bool ScriptReader::readDefinition()
{
    // Starts again at the beginning of the line, so items[0] is "define", items[1] the name,
    // items[2] the value, and items[3] and items[4] the optional operator and operand.
    Words w(buf_);
    char items[5][kTextLineSize];
    int count = 0;
    while (count < 5 && w.next())
        std::strcpy(items[count++], w.word);
    // A sixth word is only counted, not stored; the value 6 makes the count test below fail.
    if (count == 5 && w.next())
        count = 6;  // too many items
    // A fourth word starting with # opens a remark, so "define a 2 # half of b" is reduced to the
    // plain three-word form. This must come before the count test, which would otherwise see 6
    // words.
    if (count >= 4 && items[3][0] == '#')
        count = 3;
    if (count != 3 && count != 5) {
        std::fprintf(stderr, "Err: (line %d) [%s]\n", line_, buf_);
        std::fprintf(stderr, "        define format should be\n");
        std::fprintf(stderr, "               [define <definition name> <value>].\n\n");
        std::fprintf(stderr,
                     "            OR [define <definition name> <value> <operator> <operand>].\n\n");
        std::fprintf(stderr, "    where <operator> should be +, -, *, or /\n");
        return false;
    }
    // Both operands go through the record's definitions, so a line can build on earlier ones:
    // after "define a 2", the line "define b a * 3" stores 6 for b. This is why values are written
    // to the record at once and not staged.
    double value = rec_.getDefinedValue(caseCompare, items[2]);
    if (count == 5) {
        const double operand = rec_.getDefinedValue(caseCompare, items[4]);
        const char* op = items[3];
        if (std::strcmp(op, "+") == 0) {
            value += operand;
        } else if (std::strcmp(op, "-") == 0) {
            value -= operand;
        } else if (std::strcmp(op, "*") == 0) {
            value *= operand;
        } else if (std::strcmp(op, "/") == 0) {
            value /= operand;
        } else {
            std::fprintf(stderr, "Err: (line %d) [define <definition name> <value>].\n\n", line_);
            return false;
        }
    }
    const char* name = items[1];
    int found = -1;
    bool duplicate = true;
    // Defining a known name again overwrites its value in place and takes no new slot, so it works
    // even when the table is full.
    for (int i = 0; i < rec_.nDefinitions; ++i) {
        if (std::strcmp(rec_.definitionNames[i], name) == 0) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        if (rec_.nDefinitions >= kMaxDefinitions) {
            std::fprintf(stderr, "Err: (line %d) too many definitions in script file (max:%d)\n\n",
                         line_, kMaxDefinitions);
            return false;
        }
        found = rec_.nDefinitions++;
        duplicate = false;
        std::snprintf(rec_.definitionNames[found], kDefinitionNameSize, "%s", name);
    }
    rec_.definitionValues[found] = value;

    const int len = static_cast<int>(std::strlen(name));
    echo("read definition [ %s", name);
    if (len >= 6)
        for (int t = 3 - (len - 6) / 8; t > 0; --t)
            echo("\t");
    echo("%9.4f ", value);
    echo(duplicate ? "] (duplicate)\n" : "]\n");
    return true;
}

// Reads one key frame: its KeyFrame line, session lines up to a dash line, the view, then optional
// guide views. On entry buf_ must hold the KeyFrame line. On a successful return from a block that
// is not the last, buf_ holds the KeyFrame line of the next one.
bool ScriptReader::readBlock(int block, bool last)
{
    // Nodes come from the record's own allocator because the record keeps them after commit; the
    // object is then built in that memory with placement new.
    void* mem = rec_.allocFn(sizeof(KeyFrame));
    if (!mem) {
        std::fprintf(stderr,
                     "Err : (line %d) MovieRecord::loadRecord : Can't allocate memory for KeyFrames!\n",
                     line_);
        return false;
    }
    KeyFrame* kf = new (mem) KeyFrame();
    // The node is linked into the staged list before anything is parsed, so that the destructor
    // finds and frees it when a later line of this block fails.
    kf->prev = last_;
    if (last_)
        last_->next = kf;
    else
        first_ = kf;
    last_ = kf;

    kf->index = base_ + block;
    for (int k = 0; k < 3; ++k) {
        // Defaults for a channel without a factor entry: level 0, in 1 and out 1. They satisfy the
        // ranges that readFactors enforces.
        const double def = k == 0 ? 0.0 : 1.0;
        kf->posFactor[k] = kf->quatFactor[k] = kf->fovFactor[k] = kf->aspectFactor[k] = def;
    }
    kf->interpMethod = methods_[0];
    kf->interpMethodQuat = methods_[1];
    kf->interpMethodFovy = methods_[2];
    kf->interpMethodAspect = methods_[3];
    // -1 stands for "no session"; 0 would be a usable index into the session table.
    kf->fixAtPtSession = -1;
    kf->fixHeadUpSession = -1;

    if (!readKeyFrameLine(kf, block))
        return false;
    for (;;) {
        if (!nextLine(false))
            return false;
        if (MovieRecord::isDashLine(buf_))
            break;
        if (!readSessionLine(block))
            return false;
    }
    if (!readView(&kf->view))
        return false;
    // Both guides start as copies of the key view, so this must follow readView and precede the
    // loop that may replace them. The userGuide flags record which ones the script supplied.
    kf->guideIn = kf->view;
    kf->guideOut = kf->view;

    for (;;) {
        // Only the last block may run into the end of the file. For it a failed read ends the
        // block successfully; for an earlier block it is an error.
        if (!nextLine(last))
            return last;
        if (lineBegins(buf_, "GuideFrame In")) {
            echo("\t[GuideFrame In]\n");
            if (!readView(&kf->guideIn))
                return false;
            kf->userGuideIn = 1;
        } else if (lineBegins(buf_, "GuideFrame Out")) {
            echo("\t[GuideFrame Out]\n");
            if (!readView(&kf->guideOut))
                return false;
            // In the last block any line other than a guide ends the reading, so text after the
            // final view is ignored. In earlier blocks such a line must be the next KeyFrame or
            // the script is refused.
            kf->userGuideOut = 1;
        } else if (last || lineBegins(buf_, "KeyFrame")) {
            return true;
        } else {
            std::fprintf(stderr, "Err : (line %d) unknown identifier in [%s].\n", line_, buf_);
            return false;
        }
    }
}

bool ScriptReader::readKeyFrameLine(KeyFrame* kf, int block)
{
    Words w(buf_);
    w.next();
    if (!w.is("KeyFrame")) {
        std::fprintf(stderr, "Err : (line %d) Wrong keyframe header [%s]\n", line_, w.word);
        return false;
    }
    long long f = 0;
    if (!w.next() || !parseInteger(w.word, LLONG_MIN, LLONG_MAX, &f)) {
        std::fprintf(stderr, "Err : (line %d) Missing frame number after [KeyFrame]\n", line_);
        return false;
    }
    // Frame numbers must strictly increase, also across an append, because run has moved
    // prevFrame_ to the last recorded frame. The upper limit keeps the difference below within an
    // int.
    if (f <= prevFrame_ || f > kMaxFrameNumber) {
        std::fprintf(stderr, "Err : (line %d) incorrect frame number.\n", line_);
        return false;
    }
    // Stores the number of frames strictly between two key frames: after frame 10, frame 25 gives
    // 25 - 10 - 1 = 14. Going the other way, run adds nFrameFrm + 1 per node and gets 10 + 15 = 25
    // again.
    kf->nFrameFrm = static_cast<int>(f - prevFrame_ - 1);
    prevFrame_ = f;
    frame_ = f;
    echo("    reading keyframe %d (frame %d)\n", block, static_cast<int>(f));

    // Options may come in any order until a word starting with #. readFactors takes w by reference
    // and consumes its three numbers, so the loop goes on with the next option.
    while (w.next()) {
        if (w.word[0] == '#')
            break;
        if (w.is("Break")) {
            kf->isBreak = 1;
            continue;
        }
        double* factor = nullptr;
        if (w.is("FPos"))
            factor = kf->posFactor;
        else if (w.is("FQuat"))
            factor = kf->quatFactor;
        else if (w.is("FFov"))
            factor = kf->fovFactor;
        else if (w.is("FAspect"))
            factor = kf->aspectFactor;
        if (!factor) {
            std::fprintf(stderr, "Err : (line %d) unknown identifiers [%s] after [KeyFrame %%d].\n",
                         line_, w.word);
            std::fprintf(stderr, "       valid subID are [Break],\n");
            std::fprintf(stderr, "                       [FPos],\n");
            std::fprintf(stderr, "                       [FQuat],\n");
            std::fprintf(stderr, "                       [FFov],\n");
            std::fprintf(stderr, "                    OR [FAspect].\n");
            return false;
        }
        if (!readFactors(w, factor))
            return false;
    }
    return true;
}

bool ScriptReader::readFactors(Words& w, double factor[3])
{
    char keyword[kTextLineSize];
    // The keyword must be copied first, since reading the arguments overwrites w.word and the
    // messages still need it.
    std::strcpy(keyword, w.word);
    double v[3];
    for (int k = 0; k < 3; ++k) {
        if (!w.next() || w.word[0] == '#') {
            std::fprintf(stderr, "Err : (line %d) failed to read 3 arguments after [%s].\n", line_,
                         keyword);
            return false;
        }
        // An unreadable word becomes 0. That is a valid level factor but fails the tests on the in
        // and out factors, which must be above 0.
        v[k] = numberOrZero(w.word);
    }
    if (!(v[0] >= 0.0 && v[0] <= 10.0)) {
        std::fprintf(stderr, "Err : (line %d) level-factor (1st arg. of %s) ranges [%.1f,%.1f]\n",
                     line_, keyword, 0.0, 10.0);
        return false;
    }
    if (!(v[1] > 0.0)) {
        std::fprintf(stderr, "Err : (line %d) in-factor (2nd arg. of %s) should be positive\n",
                     line_, keyword);
        return false;
    }
    if (!(v[2] > 0.0)) {
        std::fprintf(stderr, "Err : (line %d) out-factor (3rd arg. of %s) should be positive\n",
                     line_, keyword);
        return false;
    }
    copy3(factor, v);
    echo("\t-> %s %f %f %f\n", keyword, v[0], v[1], v[2]);
    return true;
}

// Handles one Begin or End line, which may name several sessions. For Begin, the shared cursor
// lets beginSession take the arguments of a session, so that the next word is again a session
// name.
bool ScriptReader::readSessionLine(int block)
{
    Words w(buf_);
    w.next();
    const int keyIndex = base_ + block;
    if (w.is("Begin")) {
        while (w.next())
            if (!beginSession(w, keyIndex))
                return false;
        return true;
    }
    if (w.is("End")) {
        while (w.next())
            if (!endSession(w.word, keyIndex))
                return false;
        return true;
    }
    std::fprintf(stderr, "Err : (line %d) unknown identifier [%s] encountered.\n", line_, w.word);
    std::fprintf(stderr, "      should be [-----] OR [Begin] OR [End].\n");
    return false;
}

void ScriptReader::printSessionNames()
{
    std::fprintf(stderr, "      should be [%s]", rec_.sessionNames[0]);
    for (int i = 1; i < kNumSessionTypes; ++i)
        std::fprintf(stderr, "\n             OR [%s]", rec_.sessionNames[i]);
    std::fprintf(stderr, ".\n");
}

bool ScriptReader::beginSession(Words& w, int keyIndex)
{
    char name[kTextLineSize];
    std::strcpy(name, w.word);
    const int id = rec_.findSessionID(name);
    if (id < 0) {
        std::fprintf(stderr, "Err : (line %d) unknown session name [%s] after [Begin].\n", line_, name);
        printSessionNames();
        return false;
    }
    if (open_[id]) {
        std::fprintf(stderr,
                     "Err : (line %d) [Begin %s] has been set twice here without [End] in-between!.\n",
                     line_, name);
        std::fprintf(stderr, "       You may find your previous [Begin %s] at line: KeyFrame %.0f.\n",
                     name, static_cast<double>(openFrame_[id]));
        return false;
    }
    // Ids below kSessionFixAtPt form pairs that differ in the lowest bit, and id ^ 1 gives the
    // other member: 2 yields 3 and 3 yields 2. Renumbering these ids without keeping the pairs
    // would make the wrong sessions exclude each other.
    if (id < kSessionFixAtPt) {
        const int partner = id ^ 1;
        if (open_[partner]) {
            std::fprintf(stderr, "Err : (line %d) [Begin %s] and [Begin %s] cannot co-exist\n", line_,
                         name, rec_.sessionNames[partner]);
            std::fprintf(stderr, "       You may find your [Begin %s] at line: KeyFrame %.0f.\n",
                         rec_.sessionNames[partner], static_cast<double>(openFrame_[partner]));
            return false;
        }
    }

    // Cleared first, so that no value of an earlier session with the same id is carried over. The
    // id counts as open only once open_ is set at the end.
    MovieSession& h = held_[id];
    h = MovieSession();
    h.sessionID = id;
    char words[8][kTextLineSize];
    // Number of words that follow the name; sessions outside these three kinds take none, and the
    // next word on the line is then read as another session name.
    int need = 0;
    if (id == kSessionFixAtPt)
        need = 4;
    else if (id == kSessionFixHeadUp)
        need = 3;
    else if (id == kSessionRotateAbout)
        need = 8;
    int got = 0;
    while (got < need && w.next())
        std::strcpy(words[got++], w.word);
    if (got < need) {
        if (id == kSessionFixAtPt)
            std::fprintf(stderr, "Err : (line %d) Need 4 numbers for fixed pt (in PHC) after [Begin %s].\n",
                         line_, name);
        else if (id == kSessionFixHeadUp)
            std::fprintf(stderr, "Err : (line %d) Need 3 numbers for fixed pt (in PHC) after [Begin %s].\n",
                         line_, name);
        else
            std::fprintf(stderr,
                         "Err : (line %d) Need 8 numbers for point (in PHC), axis and angle after "
                         "[Begin %s].\n",
                         line_, name);
        return false;
    }
    if (id == kSessionFixAtPt) {
        h.fixedPt = PowerVec{numberOrZero(words[0]), numberOrZero(words[1]), numberOrZero(words[2]),
                             numberOrZero(words[3])};
    } else if (id == kSessionFixHeadUp || id == kSessionRotateAbout) {
        // A zero or unreadable vector would give zero view vectors all along the session.
        const int at = id == kSessionFixHeadUp ? 0 : 4;
        double v[3];
        bool ok = true;
        for (int k = 0; k < 3; ++k)
            ok = parseNumber(words[at + k], &v[k]) && ok;
        // The order matters: when a word could not be parsed, v is partly unset, and the short
        // circuit keeps normalize3 from reading it. The vector copied below is the one normalize3
        // has worked on.
        if (!ok || normalize3(v) == 0) {
            if (id == kSessionFixHeadUp)
                std::fprintf(stderr,
                             "Err : (line %d) up vector after [Begin %s] should be a non-zero vector "
                             "of 3 numbers.\n",
                             line_, name);
            else
                std::fprintf(stderr,
                             "Err : (line %d) rotation axis after [Begin %s] should be a non-zero "
                             "vector of 3 numbers.\n",
                             line_, name);
            return false;
        }
        if (id == kSessionFixHeadUp) {
            copy3(h.headUp, v);
        } else {
            for (int k = 0; k < 4; ++k)
                h.rotatePoint[k] = numberOrZero(words[k]);
            copy3(h.rotateAxis, v);
            h.rotateAngle = numberOrZero(words[7]);
        }
    }
    open_[id] = true;
    openKF_[id] = keyIndex;
    openFrame_[id] = frame_;
    return true;
}

// Closes an open session and appends it to sessions_ with its key frame range. Because the slot is
// freed, the same kind of session can begin again, even in the same block on a later line.
bool ScriptReader::endSession(const char* name, int keyIndex)
{
    const int id = rec_.findSessionID(name);
    if (id < 0) {
        std::fprintf(stderr, "Err : (line %d) unknown session name [%s] after [End].\n", line_, name);
        printSessionNames();
        return false;
    }
    if (!open_[id]) {
        std::fprintf(stderr,
                     "Err : (line %d) [End %s] has been encountered without [Begin %s] before!.\n",
                     line_, name, name);
        return false;
    }
    open_[id] = false;
    // Begin and End at the same key frame span no interval, so the pair is dropped with a warning
    // and the script stays valid.
    if (openKF_[id] == keyIndex) {
        std::fprintf(stderr, "Warning : (line %d) same [Begin %s] and [End %s] here -- effect ignored.\n",
                     line_, name, name);
        return true;
    }
    // Checked here, before the push, because commit copies the list into the record's session
    // table without a check of its own.
    if (static_cast<int>(sessions_.size()) >= kMaxSessions) {
        std::fprintf(stderr, "Err: (line %d) too many [Begin-End] sessions in script file (max:%d)\n\n",
                     line_, kMaxSessions);
        return false;
    }
    MovieSession s = held_[id];
    s.sessionID = id;
    s.beginKF = openKF_[id];
    s.endKF = keyIndex;
    sessions_.push_back(s);
    if (id == kSessionRotateAbout)
        std::fprintf(stderr, "Note: begin/end RotateAbout is pending.\n");
    return true;
}

// Reads the five view lines, which must come in exactly this order. It serves the key view and
// both guides, so the same limits hold for all three.
bool ScriptReader::readView(ViewRecord* view)
{
    double v[4];
    if (!readViewLine("viewPos", nullptr, 4, v))
        return false;
    view->viewPos = PowerVec{v[0], v[1], v[2], v[3]};
    if (!readViewLine("viewDir", "viewVec", 3, view->viewDir))
        return false;
    if (lengthSq3(view->viewDir) == 0.0) {
        std::fprintf(stderr, "Err : (line %d) viewDir should be a non-zero vector.\n", line_);
        return false;
    }
    if (!readViewLine("viewUp", "upVec", 3, view->viewUp))
        return false;
    if (lengthSq3(view->viewUp) == 0.0) {
        std::fprintf(stderr, "Err : (line %d) viewUp should be a non-zero vector.\n", line_);
        return false;
    }
    if (!readViewLine("fovy", "viewFOV", 1, &view->fovy))
        return false;
    if (!(view->fovy > 0.0)) {
        std::fprintf(stderr, "Err : (line %d) fovy should be positive.\n", line_);
        return false;
    }
    if (!readViewLine("aspect", nullptr, 1, &view->aspect))
        return false;
    if (!(view->aspect > 0.0)) {
        std::fprintf(stderr, "Err : (line %d) aspect ratio should be positive.\n", line_);
        return false;
    }
    return true;
}

// Reads one "keyword = values" line with exactly n values wanted; alt is a second accepted
// spelling or null. Values are stored as they are parsed, so a failure can leave the array partly
// filled, which does no harm because the staged key frame is then discarded. Words after the n-th
// value are not looked at.
bool ScriptReader::readViewLine(const char* kw, const char* alt, int n, double* values)
{
    if (!nextLine(false))
        return false;
    Words w(buf_);
    w.next();
    if (!w.is(kw) && !(alt && w.is(alt))) {
        if (alt)
            std::fprintf(stderr, "Err : (line %d) should have identifier [%s] OR [%s] but found [%s].\n",
                         line_, kw, alt, w.word);
        else
            std::fprintf(stderr, "Err : (line %d) should have identifier [%s] but found [%s].\n", line_,
                         kw, w.word);
        return false;
    }
    char found[kTextLineSize];
    // Keeps the spelling the script used, so that the echo below shows that one and not always kw.
    std::strcpy(found, w.word);
    if (!w.next() || !w.is("=")) {
        if (alt)
            std::fprintf(stderr, "Err : (line %d) missing [=] after [%s] OR [%s].\n", line_, kw, alt);
        else
            std::fprintf(stderr, "Err : (line %d) missing [=] after [%s].\n", line_, kw);
        return false;
    }
    for (int k = 0; k < n; ++k) {
        // A value that is no number counts as missing: it would be read as nothing.
        if (!w.next() || !parseNumber(w.word, &values[k])) {
            if (alt)
                std::fprintf(stderr, "Err : (line %d) missing the argument %d after [%s] or [%s].\n",
                             line_, k + 1, kw, alt);
            else
                std::fprintf(stderr, "Err : (line %d) missing the argument %d after [%s].\n", line_,
                             k + 1, kw);
            return false;
        }
    }
    echo("\t%s\t=", found);
    for (int k = 0; k < n; ++k)
        echo(" %f", values[k]);
    echo("\n");
    return true;
}

// Goes through all ids instead of stopping at the first, so one run reports every session that
// lacks its End.
bool ScriptReader::checkClosed()
{
    bool ok = true;
    for (int id = 0; id < kNumSessionTypes; ++id) {
        if (!open_[id])
            continue;
        std::fprintf(stderr, "Err: [Begin %s] encountered in the line with Keyframe %.0f,\n",
                     rec_.sessionNames[id], static_cast<double>(openFrame_[id]));
        std::fprintf(stderr, "     but correspond [End %s] is missing\n", rec_.sessionNames[id]);
        ok = false;
    }
    return ok;
}

void ScriptReader::commit()
{
    // From here on the destructor leaves nodes and definitions alone, as they belong to the
    // record.
    committed_ = true;
    rec_.winW = winW_;
    rec_.winH = winH_;
    rec_.interpMethod = methods_[0];
    rec_.interpMethodQuat = methods_[1];
    rec_.interpMethodFovy = methods_[2];
    rec_.interpMethodAspect = methods_[3];
    if (nBlocks_ == 0)
        return;

    // Finds the last recorded node, or null for an empty record; in that case the staged chain
    // becomes the list itself.
    KeyFrame* tail = rec_.keyFrames;
    while (tail && tail->next)
        tail = tail->next;
    if (first_) {
        first_->prev = tail;
        if (tail)
            tail->next = first_;
        else
            rec_.keyFrames = first_;
        rec_.nKeyFrames += nBlocks_;
    }
    first_ = last_ = nullptr;

    // The session table is replaced, not extended, even when this script has no sessions. Its size
    // is at most kMaxSessions, as endSession made sure.
    rec_.nSessions = static_cast<int>(sessions_.size());
    for (int i = 0; i < rec_.nSessions; ++i)
        rec_.sessions[i] = sessions_[i];
    // Earlier key frames pointed into the session table just replaced.
    for (KeyFrame* kf = rec_.keyFrames; kf && kf->index < base_; kf = kf->next) {
        kf->fixAtPtSession = -1;
        kf->fixHeadUpSession = -1;
    }
    // Every key view is turned by its sessions before any guide is derived from a neighbour.
    for (KeyFrame* kf = rec_.keyFrames; kf; kf = kf->next)
        rec_.applySessions(kf);
    for (KeyFrame* kf = rec_.keyFrames; kf; kf = kf->next)
        rec_.setupGuideFrames(kf);
}

}  // namespace

// The reader lives only for this call; its destructor closes the file and, after a failure, rolls
// the record back before the caller sees the result.
int MovieRecord::loadRecord(const char* filename, int quiet)
{
    ScriptReader reader(*this, quiet);
    return reader.run(filename);
}
