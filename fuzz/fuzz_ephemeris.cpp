// An ephemeris file opened and evaluated for every body at a few dates in and around its span.
#include "fuzz/fuzzsupport.h"
#include "tools/kelvanor/core/ephemeris.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzInstallFatalHook();
    const std::string path = fuzzWriteFile("in.eph", data, size);
    fuzzRun([&] {
        Ephemeris eph;
        if (eph.open(path.c_str(), true) == 0) {
            const double dates[] = {2305424.5, 2305440.0, 2305456.5, 2451545.0, 0.0, -1e300, 1e300};
            for (double jd : dates) {
                double pos[3], vel[3], lib[3], nut[2];
                for (int body = -1; body <= 12; ++body) {
                    eph.getPosition(body, jd, pos);
                    eph.getPosVel(body, jd, pos, vel);
                }
                eph.getLibration(jd, lib);
                eph.getNutation(jd, nut);
            }
        }
    });
    return 0;
}
