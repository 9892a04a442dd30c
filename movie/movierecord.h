#pragma once

#include <cstddef>
#include <cstdio>

#include "foundation/powervec.h"
#include "movie/viewinterp.h"
#include "movie/viewrecord.h"

// A movie: a key-framed camera path read from a movie script.

// Begin/End session identifiers; 0 to 7 form the exclusive pairs (2k, 2k+1).
constexpr int kSessionLinPos = 0;
constexpr int kSessionSplPos = 1;
constexpr int kSessionLinQuat = 2;
constexpr int kSessionSplQuat = 3;
constexpr int kSessionLinFov = 4;
constexpr int kSessionSplFov = 5;
constexpr int kSessionLinAspect = 6;
constexpr int kSessionSplAspect = 7;
constexpr int kSessionFixAtPt = 8;
constexpr int kSessionFixHeadUp = 9;
constexpr int kSessionRotateAbout = 10;
constexpr int kNumSessionTypes = 11;

constexpr int kMaxSessions = 256;
constexpr int kMaxDefinitions = 1024;
constexpr int kDefinitionNameSize = 512;
constexpr int kSessionNameSize = 32;

// One node of the key-frame list, allocated with the record's allocFn.
struct KeyFrame {
    int index;                 // position in the list, 0-based
    ViewRecord view;           // the camera at this key frame
    int nFrameFrm;             // in-between frames before this key frame (unused for the first)
    double posFactor[3];       // level, in, out of the position channel
    double quatFactor[3];      // ... of the orientation channel
    double fovFactor[3];       // ... of the field of view
    double aspectFactor[3];    // ... of the aspect
    int isBreak;               // 1: the path may bend sharply here
    ViewRecord guideIn;        // Bezier control view before the key frame
    ViewRecord guideOut;       // Bezier control view after the key frame
    unsigned char userGuideIn;   // 1: guideIn came from the script
    unsigned char userGuideOut;  // 1: guideOut came from the script
    int interpMethod;          // methods of the segment that starts here
    int interpMethodQuat;
    int interpMethodFovy;
    int interpMethodAspect;
    int fixAtPtSession;        // index into sessions of a covering FixAtPt session, or -1
    int fixHeadUpSession;      // index into sessions of a covering FixHeadUp session, or -1
    KeyFrame* prev;
    KeyFrame* next;
};

// A recorded Begin/End session over a range of key frames.
struct MovieSession {
    int sessionID;          // 0..10
    int beginKF, endKF;     // key-frame indices
    PowerVec fixedPt;       // FixAtPt point
    double headUp[3];       // FixHeadUp up vector, unit
    double rotatePoint[4];  // RotateAbout point
    double rotateAxis[3];   // RotateAbout axis, unit
    double rotateAngle;     // RotateAbout angle
};

class MovieRecord {
public:
    MovieRecord();
    ~MovieRecord();
    MovieRecord(const MovieRecord&) = delete;
    MovieRecord& operator=(const MovieRecord&) = delete;

    // Script reading.
    void getFrameSize(int* width, int* height);
    // Appends the script's key frames, sessions and definitions: 1, or -1 after printing the
    // error (the record is then as it was before the call).
    int loadRecord(const char* filename, int quiet);
    double getDefinedValue(int (*compare)(const char*, const char*), const char* token);

    // Line routines of the reader.
    static bool isCommentLine(const char* line);
    static bool isBlankLine(const char* line);
    static bool isDashLine(const char* line);
    static bool readNextLine(char* buf, int size, std::FILE* fp, int* lineNum, bool allowEOF);
    int findSessionID(const char* name);

    // Path evaluation.
    int getNumFrames();
    int frameToKeyFrame(double frame, int* keyFrameID, double* offset);
    int keyFrameToFrame(int keyFrameID, double offset, double* frame);
    int getView(double frame, ViewRecord* out);
    int interpolateView(int keyFrameID, double offset, ViewRecord* out);
    void applySessions(KeyFrame* kf);
    void applyViewConstraints(KeyFrame* kf, ViewRecord* view);
    // mode 1: only *in, mode 2: only *out, otherwise both.
    void scalarGuides(double p, double c, double n, double level, double inF, double outF,
                      double* in, double* out, int mode);
    // Writes cur's guideIn (mode 1), guideOut (mode 2) or both (mode 3).
    void computeGuideFrames(KeyFrame* prev, KeyFrame* cur, KeyFrame* next, int mode);
    void setupGuideFrames(KeyFrame* kf);
    int deleteKeyFrame(int index);

    // ---- Editing, writers, arc length and drawing: the record as a library; the viewer
    // itself only reads and plays. Index arguments outside [0, nKeyFrames - 1] give -1.

    // Access and editing.
    KeyFrame* getKeyFrame(int index);  // NULL when out of range
    int getNumInBetween(int index);    // nFrameFrm, 0 when out of range
    int getLastFrame();
    int getPosFactors(int index, double* level, double* in, double* out);
    int getQuatFactors(int index, double* level, double* in, double* out);
    int getFovFactors(int index, double* level, double* in, double* out);
    int getAspectFactors(int index, double* level, double* in, double* out);
    // Stored as given; the guide views are not recomputed.
    int setPosFactors(int index, double level, double in, double out);
    int setQuatFactors(int index, double level, double in, double out);
    int setFovFactors(int index, double level, double in, double out);
    int setAspectFactors(int index, double level, double in, double out);
    // Also sets up the guide views of the node and of both neighbours again.
    int setKeyFrameView(int index, const ViewRecord* view);
    int setNumInBetween(int index, int n);
    // The record's default method of the channel the code names; key frames keep theirs.
    int setInterpMethod(int method);
    int set_num_dp(int n);
    // Appends a node; nInBetween is the in-between frames before it (unused for the first).
    int recordKeyFrame(ViewRecord view, int nInBetween);
    bool lookupDefinition(const char* name, double* value);
    void printDefinitions();
    int printKeyFrame(int index);

    // Arc length of the positions, as plain 3-vectors in units of 10^scale metres.
    // computeLength gives -1 after its message for a segment or offset out of range.
    double computeLength(int keyFrameID, double offset1, double offset2, double scale);
    static double splineLength(const double c0[3], const double c1[3], const double c2[3],
                               const double c3[3], double t0, double t1, double chord);
    // The view at the given arc length from the start of the segment.
    ViewRecord offsetForLength(int keyFrameID, double length, double scale);

    // Script writers: 1, or -1 after a message when the script could not be written whole.
    int saveFile(const char* filename);
    static void writeFactors(std::FILE* fp, const KeyFrame* kf);
    void writeDefinitions(std::FILE* fp);
    void writeSessions(std::FILE* fp, int keyFrameIndex);
    // The path resampled at equal arc-length steps: getNumFrames() nodes, 2N - 1 when doubled.
    int saveFileUniform(const char* filename, int doubled);
    // Likewise with the spacing of a speed profile: speed holds one value per node.
    int saveFileWithSpeed(const char* filename, const double* speed, int doubled);

    // OpenGL drawing of the path and of a camera model, positions in units of 10^scale metres.
    static void drawUnitCube();
    void drawLinearSegment(const KeyFrame* from, const KeyFrame* to, double scale);
    void drawSplineSegment(const KeyFrame* from, const KeyFrame* to, double scale);
    void drawMoviePath(double scale);
    // The vector parts of the orientations, drawn in a ball of the given radius.
    void drawQuatMoviePath(double frame, double radius);
    // A camera model of the given size at the view of a frame (or key frame and offset); its
    // image plane shows the texture when texture is not 0. -1 when there is no such view.
    int drawCameraAtFrame(double frame, double scale, double size, unsigned int texture);
    int drawCamera(int keyFrameID, double offset, double scale, double size, unsigned int texture);

    int winW, winH;              // frame size of the movie
    KeyFrame* keyFrames;         // head of the key-frame list
    int nKeyFrames;              // nodes in the list
    int interpMethod;            // default position method: 1 linear, 2 spline
    int interpMethodQuat;        // default orientation method: 4 linear, 8 spline
    int interpMethodFovy;        // default field-of-view method: 16 linear, 32 spline
    int interpMethodAspect;      // default aspect method: 64 linear, 128 spline
    void* (*allocFn)(std::size_t);  // the record's allocation pair
    void (*freeFn)(void*);
    int nDefinitions;            // named numeric definitions of the script
    char definitionNames[kMaxDefinitions][kDefinitionNameSize];
    double definitionValues[kMaxDefinitions];
    MovieSession sessions[kMaxSessions];  // recorded Begin/End sessions
    int nSessions;
    char sessionNames[kNumSessionTypes][kSessionNameSize];
    int num_dp;                  // decimals used when views are written
};
