/*
 * Starts the viewer, opens its window, then passes initGL() the arguments from index sceneArgs
 * onwards.
 */
#include "tools/kelvanor/core/startup.h"

#include <GL/freeglut.h>

#include <cstdio>

int main(int argc, char** argv)
{
    int sceneArgs = startViewer(argc, argv);
    openMainWindow(argc, argv);
    initGL(argc - sceneArgs, argv + sceneArgs);
    finishMainWindow();
    glutMainLoop();
    std::printf("after mainloop\n");
    return 0;
}
