// Movie-script writers: the record as it stands, and the path resampled by arc length.

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/powervec.h"
#include "movie/movierecord.h"
#include "movie/viewinterp.h"

namespace {

// Writes movie scripts in two forms: saveFile dumps the key-frame list as it stands, while
// saveFileUniform and saveFileWithSpeed go through writeResampled, which walks the path by arc
// length and writes a plain linear script with one key frame per node. Both forms share the
// header, definition and banner helpers, so the sections keep one order: header, definitions, key
// frames. In the resampled form the segments are measured first, then each node's length is looked
// up in the running sums and turned into a view. The public savers return 1 once the file has
// closed without error and -1 otherwise, with the reason on stderr.
const char kHashLine[] = "#####################################\n";  // 37 '#'

// Factors at their defaults (0, 1, 1) are not written.
bool defaultFactors(const double f[3])
{
    // The tolerance absorbs rounding in factors that were computed rather than typed. A NaN fails
    // the comparison, so it counts as not default and gets written.
    return std::fabs(f[0]) < 1e-7 && std::fabs(f[1] - 1.0) < 1e-7 && std::fabs(f[2] - 1.0) < 1e-7;
}

// A written script is only good when every write reached the file.
bool closeChecked(std::FILE* fp)
{
    // The error flag has to be read before fclose, because the stream may not be touched
    // afterwards.
    bool ok = !std::ferror(fp);
    // fclose flushes what is still buffered, so a full disk may show up only here. It runs even
    // after an earlier error, so the handle is released either way.
    if (std::fclose(fp) != 0)
        ok = false;
    return ok;
}

void cannotWrite(const char* who, const char* name)
{
    std::fprintf(stderr, "Err (MovieRecord::%s): cannot write [%s]\n\n", who, name);
}

void writeHeaderTop(std::FILE* fp, const MovieRecord& rec)
{
    std::fprintf(fp, "Movie Script\n");
    std::fprintf(fp, "------------\n");
    std::fprintf(fp, "\n\n");
    std::fputs(kHashLine, fp);
    std::fprintf(fp, "# Header\n");
    std::fputs(kHashLine, fp);
    std::fprintf(fp, "\n");
    std::fprintf(fp, "resolution : %d x %d\n", rec.winW, rec.winH);
}

void writeKeyFramesBanner(std::FILE* fp)
{
    std::fputs(kHashLine, fp);
    std::fprintf(fp, "# KeyFrames\n");
    std::fputs(kHashLine, fp);
    std::fprintf(fp, "\n");
}

// The point with its power made whole and the rest folded into x, y, z (as views are
// written), so that three decimals keep about four digits whatever units it was given in.
PowerVec writtenPoint(PowerVec v)
{
    // v is a by-value copy, so normalizing it in place leaves the session's own point alone. A
    // negative result skips the folding below.
    if (powerVecNormalize(powerVecData(v)) < 0)
        return v;
    // floor, not truncation, keeps the factor in [1, 10) for negative powers too: p = 2.5 gives n
    // = 2 and f = 3.162, and p = -1.5 gives n = -2 and the same f.
    const double n = std::floor(v.p);
    const double f = std::pow(10.0, v.p - n);
    // Adding 0.0 turns a negative zero into a plain one, so the power prints as 0.000 and not
    // -0.000.
    return PowerVec{v.x * f, v.y * f, v.z * f, n + 0.0};
}

// Segment lengths of the path at scale 0 and their running sums.
struct PathLengths {
    std::vector<double> seg;
    // Holds one entry more than seg and never decreases, since seg has no negative entries;
    // viewAtLength relies on both.
    std::vector<double> cum;  // cum[k]: length from the start to key frame k
    double total = 0.0;
};

// Fills seg and cum together, one step per pair of neighbouring key frames. With fewer than two
// key frames seg stays empty, cum holds just the 0 and the total is 0.
PathLengths measurePath(MovieRecord& rec)
{
    PathLengths pl;
    pl.cum.push_back(0.0);
    for (int k = 0; k + 1 < rec.nKeyFrames; ++k) {
        const double l = rec.computeLength(k, 0.0, 1.0, 0.0);
        // Written as "greater than zero, else zero" so that a NaN becomes 0 along with negative
        // results and cannot spread through the running sums.
        pl.seg.push_back(l > 0.0 ? l : 0.0);
        pl.cum.push_back(pl.cum.back() + pl.seg.back());
    }
    pl.total = pl.cum.back();
    return pl;
}

// The view at arc length s from the start of the path: on the first segment of non-zero
// length that reaches s.
ViewRecord viewAtLength(MovieRecord& rec, const PathLengths& pl, double s)
{
    const int nSeg = static_cast<int>(pl.seg.size());
    int k = 0;
    // Lengths 2, 0, 3 give cum 0, 2, 2, 5: s = 2 stops on segment 0 at its end, and s = 3 passes
    // the empty segment and lands 1 into segment 2. The bound nSeg - 1 makes the last segment
    // catch an s that rounding pushed just past the total.
    while (k < nSeg - 1 && !(pl.cum[k + 1] >= s && pl.seg[k] > 0.0))
        ++k;
    return rec.offsetForLength(k, s - pl.cum[k], 0.0);
}

// Doubling puts one extra node between each pair of frames, so 5 frames become 9 nodes, not 10.
// The sum is done in long long and then capped, so a huge frame count cannot overflow the int
// result.
int nodeCount(MovieRecord& rec, int doubled)
{
    const long long n = rec.getNumFrames();
    const long long nodes = (doubled && n > 0) ? 2 * n - 1 : n;
    return nodes > INT_MAX ? INT_MAX : static_cast<int>(nodes);
}

// Writes the resampled path: speed null for equal steps, else the spacing of the profile.
int writeResampled(MovieRecord& rec, const char* filename, const double* speed, int doubled,
                   const char* who)
{
    // A null filename is legal here: it prints as an empty name and later takes the cannot-write
    // path.
    const char* name = filename ? filename : "";
    std::fprintf(stderr, "saving script file [%s]...\n", name);
    const int nodes = nodeCount(rec, doubled);

    // Arc length of every node: equal steps, or the running sum of the profile's spacings
    // stretched to the whole length.
    const PathLengths pl = measurePath(rec);
    double spacingSum = 0.0;
    // speed must hold one entry per node, which means 2n - 1 entries when doubled is set. With a
    // single node there is no spacing to check, and spacingSum is not used as a divisor.
    if (speed && nodes > 1) {
        bool ok = true;
        for (int i = 0; i < nodes; ++i)
            ok = ok && std::isfinite(speed[i]) && speed[i] >= 0.0;
        for (int i = 1; ok && i < nodes; ++i)
            spacingSum += 0.5 * (speed[i - 1] + speed[i]);
        // The sum is the divisor for each node's length, so it must be positive, and finite speeds
        // can still add up to infinity. Checking before fopen means a bad profile does not
        // truncate an existing script.
        if (!ok || !(spacingSum > 0.0) || !std::isfinite(spacingSum)) {
            std::fprintf(stderr,
                         "Err (MovieRecord::%s): speeds should be non-negative numbers, not all "
                         "zero.\n\n",
                         who);
            return -1;
        }
    }

    std::FILE* fp = filename ? std::fopen(filename, "w") : nullptr;
    if (!fp) {
        cannotWrite(who, name);
        return -1;
    }
    if (speed) {
        // cum[k + 1] is printed, so each line shows the length from the start to the end of
        // segment k, not the segment's own length.
        for (size_t k = 0; k < pl.seg.size(); ++k)
            std::fprintf(stderr, "length(%2d) = %e\n", static_cast<int>(k), pl.cum[k + 1]);
        std::fprintf(stderr, "total length = %e\n", pl.total);
        std::fprintf(stderr, "total nodes  = %d\n", nodes);
    } else {
        std::fprintf(stderr, "total length = %e\n", pl.total);
        std::fprintf(stderr, "total nodes  = %d\n", nodes);
        std::fprintf(stderr, "step size    = %e\n", nodes > 1 ? pl.total / (nodes - 1) : 0.0);
    }

    writeHeaderTop(fp, rec);
    std::fprintf(fp, "interp     : linear\n");
    // A speed profile changes the keyword as well as the spacing, though the blocks below are
    // numbered KeyFrame in both cases.
    std::fprintf(fp, speed ? "nFrames    : %d\n" : "nKeyFrames : %d\n", nodes);
    std::fprintf(fp, "\n\n");
    rec.writeDefinitions(fp);
    writeKeyFramesBanner(fp);
    const KeyFrame* first = rec.keyFrames;
    const KeyFrame* last = rec.getKeyFrame(rec.nKeyFrames - 1);
    double running = 0.0;
    for (int i = 0; i < nodes; ++i) {
        double at = 0.0;
        if (i > 0 && speed) {
            // The gap before node i is the mean of the speeds at its two ends. Speeds 0, 1, 1, 0
            // give gaps 0.5, 1, 0.5 with sum 2, so on a path of length 10 the nodes sit at 0, 2.5,
            // 7.5 and 10.
            running += 0.5 * (speed[i - 1] + speed[i]);
            at = running * pl.total / spacingSum;
        } else if (i > 0) {
            at = i * pl.total / (nodes - 1);
        }
        ViewRecord v;
        // The two end views are copied from the key frames instead of being looked up, so rounding
        // in the lengths cannot shift where the path starts or stops.
        if (i == 0)
            v = first->view;
        else if (i == nodes - 1)
            v = last->view;
        else
            v = viewAtLength(rec, pl, at);
        if (speed)
            std::fprintf(stderr, "Dump frame %d (speed %f and length %e)\n", i, speed[i], at);
        std::fprintf(fp, "KeyFrame %d\n", i);
        std::fprintf(fp, "-----------\n");
        printView(fp, &v, rec.num_dp);
        std::fprintf(fp, "\n");
    }
    // Errors from the many unchecked prints above are collected here in one place.
    if (!closeChecked(fp)) {
        cannotWrite(who, name);
        return -1;
    }
    std::fprintf(stderr, "finished\n");
    return 1;
}

}  // namespace

int MovieRecord::saveFile(const char* filename)
{
    const char* name = filename ? filename : "";
    std::fprintf(stderr, "saving script file [%s]...\n", name);
    std::FILE* fp = filename ? std::fopen(filename, "w") : nullptr;
    if (!fp) {
        cannotWrite("saveFile", name);
        return -1;
    }
    writeHeaderTop(fp, *this);
    std::fprintf(fp, "interp     :");
    // The interp line is built in pieces: a position word comes first, then a word for each other
    // channel that uses a spline. Linear channels add nothing, so an all-linear record gives just
    // "linear". An unknown method closes the file and returns -1.
    if (interpMethod == kInterpLinearPos || interpMethod == kInterpSplinePos) {
        std::fprintf(fp, interpMethod == kInterpLinearPos ? " linear" : " spline");
    } else {
        std::fprintf(stderr, "Err (MovieRecord::saveFile): something's wrong with the interpMethod.\n\n");
        std::fclose(fp);
        return -1;
    }
    if (interpMethodQuat == kInterpSplineQuat) {
        std::fprintf(fp, " spline-quat");
    } else if (interpMethodQuat != kInterpLinearQuat) {
        std::fprintf(stderr,
                     "Err (MovieRecord::saveFile): something's wrong with the interpMethodQuat.\n\n");
        std::fclose(fp);
        return -1;
    }
    if (interpMethodFovy == kInterpSplineFovy) {
        std::fprintf(fp, " spline-fovy");
    } else if (interpMethodFovy != kInterpLinearFovy) {
        std::fprintf(stderr,
                     "Err (MovieRecord::saveFile): something's wrong with the interpMethodFovy.\n\n");
        std::fclose(fp);
        return -1;
    }
    if (interpMethodAspect == kInterpSplineAspect) {
        std::fprintf(fp, " spline-aspect-ratio");
    } else if (interpMethodAspect != kInterpLinearAspect) {
        std::fprintf(stderr,
                     "Err (MovieRecord::saveFile): something's wrong with the interpMethodAspect.\n\n");
        std::fclose(fp);
        return -1;
    }
    std::fprintf(fp, "\n");
    std::fprintf(fp, "nKeyFrames : %d\n", nKeyFrames);
    std::fprintf(fp, "\n\n");
    writeDefinitions(fp);
    writeKeyFramesBanner(fp);

    // Each key frame advances the number by its nFrameFrm plus one, so starting at -1 puts a first
    // key frame with nFrameFrm 0 at frame 0; a next one with nFrameFrm 9 lands at 10. The 1LL
    // keeps the sum in 64 bits.
    long long frame = -1;
    for (const KeyFrame* kf = keyFrames; kf; kf = kf->next) {
        frame += kf->nFrameFrm + 1LL;
        std::fprintf(fp, "KeyFrame %lld", frame);
        if (kf->isBreak)
            std::fprintf(fp, " Break");
        writeFactors(fp, kf);
        std::fprintf(fp, "\n");
        // Session lines go between the key frame's title line and the dashes, ahead of its view.
        writeSessions(fp, kf->index);
        std::fprintf(fp, "-----------\n");
        printView(fp, &kf->view, num_dp);
        std::fprintf(fp, "\n");
        if (kf->userGuideIn) {
            std::fprintf(fp, "GuideFrame In\n");
            printView(fp, &kf->guideIn, num_dp);
            std::fprintf(fp, "\n");
        }
        if (kf->userGuideOut) {
            std::fprintf(fp, "GuideFrame Out\n");
            printView(fp, &kf->guideOut, num_dp);
            std::fprintf(fp, "\n");
        }
    }
    if (!closeChecked(fp)) {
        cannotWrite("saveFile", name);
        return -1;
    }
    std::fprintf(stderr, "finished\n");
    return 1;
}

// Appends to the open KeyFrame line, so it writes a leading space and no newline. The names and
// the factor pointers are parallel arrays and must stay in the same order.
void MovieRecord::writeFactors(std::FILE* fp, const KeyFrame* kf)
{
    static const char* const kNames[4] = {"FPos", "FQuat", "FFov", "FAspect"};
    const double* const factors[4] = {kf->posFactor, kf->quatFactor, kf->fovFactor, kf->aspectFactor};
    for (int c = 0; c < 4; ++c) {
        const double* f = factors[c];
        if (!defaultFactors(f))
            std::fprintf(fp, " %s %.2f %.2f %.2f", kNames[c], f[0], f[1], f[2]);
    }
}

void MovieRecord::writeDefinitions(std::FILE* fp)
{
    std::fputs(kHashLine, fp);
    std::fprintf(fp, "# Definition session\n");
    std::fputs(kHashLine, fp);
    std::fprintf(fp, "\n");
    for (int i = 0; i < nDefinitions; ++i) {
        const int len = static_cast<int>(std::strlen(definitionNames[i]));
        // One tab fewer for each further eight characters lines the values up: names of 1 to 8
        // characters get 5 tabs, 9 to 16 get 4, and from 41 on there are none.
        const int tabs = 5 - (len - 1) / 8;
        char value[400];
        // Values such as 1234.5 fill all nine columns and leave no leading blank, which is the
        // case tested below. The buffer holds even the largest double, whose fixed notation needs
        // over 300 digits.
        std::snprintf(value, sizeof value, "%9.4f", definitionValues[i]);
        std::fprintf(fp, "define %s", definitionNames[i]);
        for (int t = 0; t < tabs; ++t)
            std::fputc('\t', fp);
        // A long name and a wide value would otherwise run together into one word.
        if (tabs < 1 && value[0] != ' ')
            std::fputc(' ', fp);
        std::fprintf(fp, "%s\n", value);
    }
    std::fprintf(fp, "\n\n");
}

void MovieRecord::writeSessions(std::FILE* fp, int keyFrameIndex)
{
    // Only sessions whose both ends are in the list: a Begin without its End (after key
    // frames were deleted) would make the script unreadable.
    auto written = [this](const MovieSession& s) {
        // The range test on sessionID also guards the sessionNames lookups below.
        return s.sessionID >= 0 && s.sessionID < kNumSessionTypes && s.beginKF >= 0 &&
               s.beginKF < s.endKF && s.endKF <= nKeyFrames - 1;
    };
    // Ends first: a session may end at the key frame where the next one of the same or the
    // partner kind begins, and the reader takes the lines in order.
    for (int i = 0; i < nSessions; ++i) {
        const MovieSession& s = sessions[i];
        if (written(s) && s.endKF == keyFrameIndex)
            std::fprintf(fp, "End %s\n", sessionNames[s.sessionID]);
    }
    // The star in the formats below takes its precision as an int argument.
    const int d = num_dp;
    for (int i = 0; i < nSessions; ++i) {
        const MovieSession& s = sessions[i];
        if (!written(s) || s.beginKF != keyFrameIndex)
            continue;
        const char* name = sessionNames[s.sessionID];
        // A fixed point uses three fixed decimals because writtenPoint has already scaled it; the
        // other kinds print at the record's own precision.
        if (s.sessionID == kSessionFixAtPt) {
            const PowerVec p = writtenPoint(s.fixedPt);
            std::fprintf(fp, "Begin %s %.3f %.3f %.3f %.3f\n", name, p.x, p.y, p.z, p.p);
        } else if (s.sessionID == kSessionFixHeadUp) {
            std::fprintf(fp, "Begin %s %.*f %.*f %.*f\n", name, d, s.headUp[0], d, s.headUp[1], d,
                         s.headUp[2]);
        } else if (s.sessionID == kSessionRotateAbout) {
            std::fprintf(fp, "Begin %s %.*f %.*f %.*f %.*f %.*f %.*f %.*f %.*f\n", name, d,
                         s.rotatePoint[0], d, s.rotatePoint[1], d, s.rotatePoint[2], d,
                         s.rotatePoint[3], d, s.rotateAxis[0], d, s.rotateAxis[1], d,
                         s.rotateAxis[2], d, s.rotateAngle);
        } else {
            std::fprintf(fp, "Begin %s\n", name);
        }
    }
}

// The null speed is what selects equal steps in writeResampled.
int MovieRecord::saveFileUniform(const char* filename, int doubled)
{
    return writeResampled(*this, filename, nullptr, doubled, "saveFileUniform");
}

int MovieRecord::saveFileWithSpeed(const char* filename, const double* speed, int doubled)
{
    // Null must be stopped here, since writeResampled would take it as a request for equal steps
    // and write a script the caller did not ask for.
    if (!speed) {
        std::fprintf(stderr, "saving script file [%s]...\n", filename ? filename : "");
        std::fprintf(stderr,
                     "Err (MovieRecord::saveFileWithSpeed): speeds should be non-negative numbers, "
                     "not all zero.\n\n");
        return -1;
    }
    return writeResampled(*this, filename, speed, doubled, "saveFileWithSpeed");
}
