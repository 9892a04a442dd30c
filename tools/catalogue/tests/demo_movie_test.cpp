// The bundled demo movie, read and played through by the movie library.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "movie/movierecord.h"

namespace {

// Base-10 logarithm of the metres in one parsec, about 3.086e16.
const double kLogParsec = 16.4894;

std::string demoPath() { return std::string(KEL_SOURCE_DIR) + "/data/moviedata/demo.scp"; }

// Works on a copy, so the view's own position stays as it was; after normalizing, the fourth
// element is taken as the base-10 exponent of the distance.
double logDistance(const PowerVec& v) {
    double q[4] = {v.x, v.y, v.z, v.p};
    powerVecNormalize(q);
    return q[3];
}

TEST(DemoMovie, LoadsAndGivesAFiniteViewForEveryFrame) {
    MovieRecord movie;
    ASSERT_EQ(movie.loadRecord(demoPath().c_str(), 1), 1);
    int w = 0, h = 0;
    movie.getFrameSize(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 640);
    ASSERT_EQ(movie.getNumFrames(), 300);

    // Both starting values lie far outside the exponents expected here, so the first frame
    // replaces them.
    double nearest = 1e9, farthest = -1e9;
    for (int f = 0; f < movie.getNumFrames(); ++f) {
        ViewRecord v;
        ASSERT_EQ(movie.getView(f, &v), 1) << f;
        const double* d = &v.viewPos.x;
        for (int i = 0; i < 12; ++i) ASSERT_TRUE(std::isfinite(d[i])) << "frame " << f;
        double dir = std::sqrt(v.viewDir[0] * v.viewDir[0] + v.viewDir[1] * v.viewDir[1] +
                               v.viewDir[2] * v.viewDir[2]);
        // Rules out a zero or collapsed direction without demanding unit length.
        EXPECT_GT(dir, 0.5) << f;
        EXPECT_GT(v.fovy, 0.0);
        EXPECT_DOUBLE_EQ(v.aspect, 1.0);
        double p = logDistance(v.viewPos);
        nearest = std::fmin(nearest, p);
        farthest = std::fmax(farthest, p);
        if (f == 0 || f == 299) {
            EXPECT_LT(p, 13.0) << "starts and ends by the Sun";
        }
    }
    EXPECT_LT(nearest, 13.0);
    // out past alpha Centauri (1.35 pc) to several parsecs
    EXPECT_GT(farthest, kLogParsec + std::log10(5.0));
    // The bounds are about 17.19 and 18.49, that is 5 and 100 parsecs.
    EXPECT_LT(farthest, kLogParsec + 2.0);
}

}  // namespace
