// Dump throughput: the viewer's dump run over 30 frames of the bundled demo against the bare
// cost of the same frames drawn, read back and written by hand, in the same run. The counter
// "ratio" is dump time over bare time (goal: at most 1.2). Needs an X display (Xvfb).

#include "tools/kelvanor/core/dump.h"
#include "tools/kelvanor/core/frameloop.h"
#include "tools/kelvanor/core/startup.h"
#include "tools/kelvanor/core/view.h"
#include "tools/kelvanor/core/viewerstate.h"

#include <GL/freeglut.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFirstFrame = 270;  // the demo's last 30 frames
constexpr int kFrames = 30;

fs::path g_outDir;

bool openViewer()
{
    static int state = 0;  // 0 not tried, 1 open, -1 no display
    if (state != 0)
        return state == 1;
    const char* xDisplay = std::getenv("DISPLAY");
    if (!xDisplay || !*xDisplay) {
        state = -1;
        return false;
    }
    setenv("TOPDIR", KEL_SOURCE_DIR, 1);
    g_outDir = fs::temp_directory_path() / ("kel-dump-bench-" + std::to_string(getpid()));
    fs::create_directories(g_outDir);
    static std::string args[] = {"kelvanor", "-dump", (g_outDir / "f").string(), "0",
                                 KEL_SOURCE_DIR "/data/moviedata/demo.scp",
                                 KEL_SOURCE_DIR "/data/stardata/naked-eye.star"};
    static char* argv[7] = {&args[0][0], &args[1][0], &args[2][0], &args[3][0], &args[4][0], &args[5][0], nullptr};
    const int sceneArgs = startViewer(6, argv);
    openMainWindow(6, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutDisplayFunc(display);
    initGL(6 - sceneArgs, argv + sceneArgs);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutReshapeWindow(windowWidth, windowHeight);
    for (int i = 0; i < 20; ++i)
        glutMainLoopEvent();
    glViewport(0, 0, windowWidth, windowHeight);
    state = 1;
    return true;
}

// The bare work of one frame: view, draw, read back, write the bytes as read (no row turn).
void bareFrame(double frame, std::vector<unsigned char>& pixels, const std::string& name)
{
    ViewRecord view = movieViewOrDefault(frame);
    setView(&view);
    renderDisplayFrame();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glutSwapBuffers();
    std::FILE* fp = std::fopen(name.c_str(), "wb");
    if (!fp)
        return;
    std::fprintf(fp, "P6\n%d %d\n255\n", windowWidth, windowHeight);
    std::fwrite(pixels.data(), 1, pixels.size(), fp);
    std::fclose(fp);
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_DumpAgainstBare(benchmark::State& state)
{
    if (!openViewer()) {
        state.SkipWithError("no X display");
        return;
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(windowWidth) * windowHeight * 3);
    double dumpTime = 0, bareTime = 0;
    // The dump's progress lines go nowhere, as in an unattended run with its output discarded.
    const int devNull = open("/dev/null", O_WRONLY);
    const int savedOut = dup(1);
    for (auto _ : state) {
        std::fflush(stdout);
        dup2(devNull, 1);
        frameSkip = kFirstFrame;
        auto t0 = std::chrono::steady_clock::now();
        dumpMovie(1);
        glFinish();
        auto t1 = std::chrono::steady_clock::now();
        std::fflush(stdout);
        dup2(savedOut, 1);

        auto t2 = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i)
            bareFrame(kFirstFrame + i, pixels, (g_outDir / ("b." + std::to_string(i) + ".pnm")).string());
        glFinish();
        auto t3 = std::chrono::steady_clock::now();
        dumpTime += seconds(t0, t1);
        bareTime += seconds(t2, t3);
        state.SetIterationTime(seconds(t0, t1));
    }
    close(devNull);
    close(savedOut);
    const double n = static_cast<double>(state.iterations()) * kFrames;
    state.counters["dump_ms_per_frame"] = 1000.0 * dumpTime / n;
    state.counters["bare_ms_per_frame"] = 1000.0 * bareTime / n;
    state.counters["ratio"] = dumpTime / bareTime;
}
BENCHMARK(BM_DumpAgainstBare)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

struct RemoveOutput {
    ~RemoveOutput()
    {
        if (!g_outDir.empty())
            fs::remove_all(g_outDir);
    }
} g_removeOutput;

}  // namespace
