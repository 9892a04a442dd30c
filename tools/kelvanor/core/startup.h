#pragma once

// The program's start-up: command line, movie script, GLUT and the main window, the OpenGL
// state and the first view, and the quit command.

#include <GL/gl.h>

#include <cstddef>

void printUsage(const char* programName);

// Reads options from argv[*index] on and leaves *index at the first argument that is no
// option. Every error prints its message and the usage text and ends with exit code 1.
void parseArgs(int argc, char** argv, int* index);

void getScreenSize(int* width, int* height);

// The directory of argv0 with its trailing separator, "./" when it has none. False (dir
// untouched) when the directory does not fit in size bytes.
bool getProgramDir(const char* argv0, char* dir, std::size_t size);

// windowTitle = "kelvanor 1.9 [<first star file>]"; false when it does not fit (the title
// is then left as it was).
bool formatWindowTitle(const char* datasetFile);
void fillAboutText();

// Loads the movie and resets the viewer state; before GLUT is initialised.
void initViewer();

// OpenGL state, the first view, then the scene with the arguments after the movie script.
void initGL(int argc, char** argv);

// "Really Quit?"; on Yes the movie and the scene are released and the process ends with code.
void quitProgram(int code);

GLenum getGLError();
GLenum checkGLError();

// ---- the start-up sequence of main, in this order

// Names, options, the movie script and the viewer state; returns the index of the first
// argument after the movie script (the star files).
int startViewer(int argc, char** argv);
// GLUT display mode of the main window: accumulation only when jittering.
unsigned int mainDisplayMode();
// Screen size, glutInit, display mode and the main window at the movie's frame size.
void openMainWindow(int argc, char** argv);
// Mouse check, title, window size, control panel and callbacks, after initGL.
void finishMainWindow();
