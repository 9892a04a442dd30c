// Constellation, extrasolar-planet and MST files against a catalogue read once: the bundled
// naked-eye catalogue when KEL_FUZZ_CATALOGUE names it, else a small one of our own.
#include "fuzz/fuzzsupport.h"
#include "starlist/mst.h"
#include "starlist/starlist.h"

#include <cstdlib>

namespace {

// Builds the list on the first call and keeps it for the life of the process, so the cost of
// reading the catalogue is paid once and every input is tried against the same stars.
StarList& catalogue()
{
    static StarList* list = nullptr;
    if (!list) {
        list = new StarList;
        std::string path;
        if (const char* c = std::getenv("KEL_FUZZ_CATALOGUE")) {
            path = c;
        } else {
            // The count in this header has to agree with the rows below: six are declared and six
            // are appended.
            std::string text = "NUM_STARS 6\nSIZE 1 16.4894\n";
            const char* rows[] = {
                "10 0 0 0.1 0 0 0 0 0 0 0.6 1 1 1 1 1 G 2 V 1 1 One\n",
                "0 10 0 0.1 0 0 0 0 0 0 0.6 4 1 1 1 1 G 2 V 2 2 Two\n",
                "0 0 10 0.1 0 0 0 0 0 0 0.6 4 1 1 1 1 G 2 V 3 3 Three\n",
                "-10 0 0 0.1 0 0 0 0 0 0 0.6 100 1 1 1 1 G 2 V 4 4 Four\n",
                "5 5 0 0.1 0 0 0 0 0 0 0.6 1 1 1 1 1 G 2 V 10 5 Alpha\n",
                "1 1 1 0.1 0 0 0 0 0 0 0.6 1 1 1 1 1 G 2 V 20 6 Beta Star\n",
            };
            for (const char* r : rows)
                text += r;
            path = fuzzWriteFile("catalogue.star", text);
        }
        // The reader takes mutable char pointers, hence data() on a local string that outlives the
        // call.
        char* files[] = {path.data()};
        list->readStarFiles(1, files, 1, true);
    }
    return *list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzInstallFatalHook();
    StarList& list = catalogue();
    const std::string path = fuzzWriteFile("sky.txt", data, size);
    fuzzRun([&] {
        // Line sets are asked for only after a load that returned 1; each one is the caller's to
        // free.
        if (list.loadConstellation(path.c_str()) == 1) {
            for (int i = 0; i < list.getNumConstellations(); ++i) {
                int segs = 0;
                std::free(list.getConstellationLineSet(i, &segs));
            }
        }
        // The list is shared with later inputs, so what one load added is dropped again before the
        // next reader runs.
        list.freeConstellations();
        list.loadExtrasolarPlanets(path.c_str());
        list.freeExtrasolarPlanets();
        int n = 0;
        std::free(load_MST(path.c_str(), &n));
        list.loadMST(path.c_str());
    });
    return 0;
}
