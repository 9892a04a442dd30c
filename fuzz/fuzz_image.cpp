// Image files: PNM of the image loader, the typed map files (P1..P6, PF, PD) and SGI.
#include "fuzz/fuzzsupport.h"
#include "foundation/mapfile.h"
#include "foundation/pnm.h"
#include "foundation/sgi.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzInstallFatalHook();
    static bool once = false;
    if (!once) {
        // Set before any reader runs and kept for later inputs, so that the PNM readers'
        // allocation pair agrees with the std::free calls below.
        setPNMMemFuncs(std::malloc, std::free);
        once = true;
    }
    const std::string path = fuzzWriteFile("in.img", data, size);
    const char* p = path.c_str();
    fuzzRun([&] {
        int w = 0, h = 0, comp = 0;
        // These three results go straight to free, which accepts the null of a failed read.
        std::free(readPnm(p, &w, &h, &comp));
        std::free(readSgiImage(p, &w, &h, &comp));
        std::free(readSgiImageRgba(p, &w, &h, &comp));
        int maxval = 0;
        unsigned char* bytes = nullptr;
        for (const char* t : {"P5", "P6", "P2", "P3", "P1", "P4"}) {
            // Cleared for each type, so a pointer already freed in the previous round cannot be
            // freed again; the buffer is released only when the reader returns a positive result.
            bytes = nullptr;
            if (readPNM(p, t, &w, &h, &maxval, &bytes) > 0)
                std::free(bytes);
        }
        float fs = 0;
        float* f = nullptr;
        if (readPFM(p, "PF", &w, &h, &fs, &f) > 0)
            std::free(f);
        f = nullptr;
        if (readPFM(p, "Pf", &w, &h, &fs, &f) > 0)
            std::free(f);
        double ds = 0;
        double* d = nullptr;
        if (readPDM(p, "PD", &w, &h, &ds, &d) > 0)
            std::free(d);
    });
    return 0;
}
