#pragma once

#include <cstddef>
#include <cstdio>

// Fixed cameras read from a camera file ("NUM-CAMERAS"), with ready projection and view
// matrices, applied on the OpenGL matrix stacks.

constexpr int kCameraNameSize = 32;
// More cameras than a file may hold: the array is allocated before the blocks are read.
constexpr int kMaxCameras = 10000;

struct Camera {
    double viewDir[3];        // viewing direction
    double viewUp[3];         // up vector
    int width, height;        // image resolution in pixels
    double projMatrix[16];    // column-major projection matrix
    double viewMatrix[16];    // column-major rotation-only view matrix
    char name[kCameraNameSize];
    int id;                   // the caller's base number plus the camera's index
    int eye;                  // 0 single, 1 left eye, 2 right eye
    double eyeSeparation;     // distance between the eyes of a stereo pair
    double focalLength;       // distance of the stereo convergence point; DBL_MAX when not given
    unsigned char usesFovy;   // 1: fovy and aspect define the projection; 0: the two corners
    double fovy, aspect;      // vertical field of view in degrees; width over height
    double corner[2][3];      // left-top and right-bottom corners of the image, relative to the eye
};

// The module's allocation pair; a null in either restores the standard pair.
void setCameraAlloc(void* (*allocate)(std::size_t), void (*release)(void*));

// The cameras of a file (2n records with stereo on), or NULL with *numCameras = 0 after the
// error's message. Matrices are made for the near and far distances given.
Camera* readCameras(const char* filename, int* numCameras, double nearDist, double farDist,
                    int idBase);
// number names the camera in messages.
bool computeCameraMatrices(Camera* cam, double nearDist, double farDist, int number);
// One record in the form the reader reads back; false when the stream reports an error.
bool writeCamera(std::FILE* fp, const Camera* cam);
// Pushes both matrices and puts the camera in force; restoreCamera pops them again.
void applyCamera(const Camera* cam);
void restoreCamera();
// Releases an array of readCameras with the module's release function.
void freeCameras(Camera* list);

// The next line that is neither blank nor a comment; false after a message at the end of the file.
bool readCameraLine(char* buf, int size, std::FILE* fp, int* lineNum);

// The camera module's own line tests.
namespace cameraLines {
bool isCommentLine(const char* line);
bool isBlankLine(const char* line);
}  // namespace cameraLines
