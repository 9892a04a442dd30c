#include "starlist/starlist.h"
#include "starlist/stardraw.h"

#include <benchmark/benchmark.h>

#include <GL/freeglut.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/helpers.h"

// One frame of 120,000 stars through drawStars against a bare loop that draws the same
// number of GL points in the same GL state, frame by frame in turn in the same run. Every
// star lies in the field of view and is bright enough to be emitted, so each one costs a
// point. Counters: vs_bare is the ratio to the bare loop drawing the very points drawStars
// draws (same positions, colours and sizes, sorted by size); vs_bare_size1 the ratio to the
// bare loop at point size 1; the _ms counters are the mean frame times.
namespace {

constexpr int kStars = 120000;
constexpr int kSide = 640;
constexpr double kScale = 16.4894;  // drawing unit: one parsec
constexpr double kEye[3] = {0.5, 0.3, -0.2};
constexpr double kNear = 0.001, kFar = 1e5;
constexpr int kFlags = kStarMapColor | kStarDepthWrite | kStarTextured;  // the scene's default

bool openWindow()
{
    static int state = 0;  // 0 untried, 1 open, -1 no display
    if (state == 0) {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d) {
            state = -1;
            return false;
        }
        int argc = 1;
        char name[] = "stardraw_bench";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowPosition(0, 0);
        glutInitWindowSize(kSide, kSide);
        glutCreateWindow("stardraw_bench");
        glutDisplayFunc([] {});
        glutMainLoopEvent();
        glViewport(0, 0, kSide, kSide);
        state = 1;
    }
    return state == 1;
}

// Stars in a cone of 20 degrees around +x (inside the 45-degree field), 10 to 1000 pc from
// the origin evenly in volume, magnitudes from -1.5 to 9.5 from the Sun with faint stars
// the most common, as in a real catalogue.
std::string catalogue()
{
    static std::string path;
    if (!path.empty())
        return path;
    seedRandom(4321);
    path = "/tmp/stardraw_bench_" + std::to_string(getpid()) + ".star";
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    std::fprintf(fp, "NUM_STARS %d\nSIZE 1 16.4894\n", kStars);
    const double cosMax = std::cos(20.0 * M_PI / 180.0);
    const double a = std::pow(10.0, 0.45 * -1.5), b = std::pow(10.0, 0.45 * 9.5);
    for (int i = 0; i < kStars; ++i) {
        const double c = 1.0 - randUnit() * (1.0 - cosMax);
        const double s = std::sqrt(1.0 - c * c);
        const double phi = 2.0 * M_PI * randUnit();
        const double d = std::cbrt(1e3 + randUnit() * (1e9 - 1e3));
        const double mag = std::log10(a + randUnit() * (b - a)) / 0.45;
        const double lum = std::pow(10.0, -(mag - 5.0 * (std::log10(d) - 1.0)) / 2.5);
        std::fprintf(fp, "%.6f %.6f %.6f 0 0 0 0 0 0 0 %.3f %.6g 1 1 1 1 G 2 V %d %d\n", d * c, d * s * std::cos(phi),
                     d * s * std::sin(phi), 1.6 * randUnit() - 0.2, lum, i + 1, i + 1);
    }
    std::fclose(fp);
    return path;
}

void loadView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double t = kNear * std::tan(22.5 * M_PI / 180.0);
    glFrustum(-t, t, -t, t, kNear, kFar);
    glMatrixMode(GL_MODELVIEW);
    // Looking along +x with +z up from kEye.
    const double m[16] = {0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    glLoadMatrixd(m);
    glTranslated(-kEye[0], -kEye[1], -kEye[2]);
}

// A white Gaussian sprite with its half-energy radius, made here as the texture module would.
GLuint gaussTexture()
{
    std::vector<unsigned char> img(64 * 64 * 4);
    for (int j = 0; j < 64; ++j) {
        for (int i = 0; i < 64; ++i) {
            const double dx = i + 0.5 - 32, dy = j + 0.5 - 32;
            const auto g = static_cast<unsigned char>(255.0 * std::exp(-(dx * dx + dy * dy) / (12.8 * 12.8)));
            for (int k = 0; k < 4; ++k)
                img[(j * 64 + i) * 4 + k] = g;
        }
    }
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return tex;
}

struct BarePoint {
    int size;
    double pos[3];
    ColorRGBA color;
};

// The points drawStars emits for this view, worked out star by star.
std::vector<BarePoint> barePoints(StarList& list)
{
    std::vector<BarePoint> pts;
    double pixelAngle = 1.0 / (0.5 * kSide / std::tan(22.5 * M_PI / 180.0));
    for (int i = 0; i < list.numStars; ++i) {
        StarObj& s = list.stars[i];
        PowerVec rel = powerVecSub(s.pos, PowerVec{kEye[0], kEye[1], kEye[2], kScale});
        powerVecNormalize(powerVecData(rel));
        // The view looks along +x; the point's position relative to the eye is that of the frame.
        BarePoint p;
        int intensity = 0;
        if (list.starPointParams(&p.size, &intensity, list.apparentMag(s.relAbsMag, float(rel.p)),
                                 list.params.starScale, float(pixelAngle)) != 0)
            continue;
        p.color = list.colorOfStar(&s, kFlags, intensity);
        double v[3];
        placeStar(rel, kScale, v);
        // Eye coordinates of the frame's rotation: x_eye = -y, y_eye = z, z_eye = -x.
        p.pos[0] = -v[1];
        p.pos[1] = v[2];
        p.pos[2] = -v[0];
        pts.push_back(p);
    }
    return pts;
}

void bareFrame(const std::vector<BarePoint>& pts, bool sized)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_POINT_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    int current = -1;
    glPointSize(1.0f);
    glBegin(GL_POINTS);
    for (const BarePoint& p : pts) {
        if (sized && p.size != current) {
            current = p.size;
            glEnd();
            glPointSize(0.5f * float(p.size));
            glBegin(GL_POINTS);
        }
        glColor4f(p.color.r, p.color.g, p.color.b, p.color.a);
        glVertex3dv(p.pos);
    }
    glEnd();
    glPopAttrib();
    glPopMatrix();
}

template <class F>
double frameSeconds(F draw)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    auto t0 = std::chrono::steady_clock::now();
    draw();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_DrawStars(benchmark::State& state)
{
    const bool sprites = state.range(0) != 0;
    if (!openWindow()) {
        state.SkipWithError("no DISPLAY");
        return;
    }
    static StarList* list = nullptr;
    if (!list) {
        list = new StarList;
        std::string path = catalogue();
        char* names[] = {&path[0]};
        if (list->readStarFiles(1, names, 0, true) != 1) {
            state.SkipWithError("catalogue refused");
            return;
        }
    }
    static GLuint tex = gaussTexture();
    if (sprites) {
        list->params.texture_source = kTextureSourceGauss;
        list->starTexture = tex;
        list->energyRadius = 0.2 * std::sqrt(std::log(2.0));  // half the light of the Gaussian
    } else {
        list->params.texture_source = kTextureSourceNo;
        list->starTexture = 0;
    }
    loadView();
    std::vector<BarePoint> pts = barePoints(*list);
    std::vector<BarePoint> sorted = pts;
    std::stable_sort(sorted.begin(), sorted.end(), [](const BarePoint& a, const BarePoint& b) { return a.size < b.size; });

    double stars = 0, bare = 0, bare1 = 0;
    int frames = 0;
    for (auto _ : state) {
        const double t = frameSeconds([] { list->drawStars(kScale, kFlags, kSide, kSide); });
        state.SetIterationTime(t);
        stars += t;
        bare += frameSeconds([&] { bareFrame(sorted, true); });
        bare1 += frameSeconds([&] { bareFrame(pts, false); });
        ++frames;
    }
    state.counters["points"] = double(pts.size());
    state.counters["stars_ms"] = 1e3 * stars / frames;
    state.counters["bare_ms"] = 1e3 * bare / frames;
    state.counters["bare_size1_ms"] = 1e3 * bare1 / frames;
    state.counters["vs_bare"] = stars / bare;
    state.counters["vs_bare_size1"] = stars / bare1;
}

// 0: points (texture source "No", the default); 1: glow sprites with a texture made here.
BENCHMARK(BM_DrawStars)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
