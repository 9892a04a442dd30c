// The scene's start-up in the built program: each file it opens removed in turn, and where
// it finds its data files: the working directory first, then the data root (TOPDIR, or
// "../.." without it), with the names inside a star-parameter file from the data root taken
// under the data root too.

#include "tools/kelvanor/core/tests/programrun.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace programrun;

void writeFile(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// Star settings that colour every star from a one-colour table of the given name.
void writeColouredSettings(const fs::path& root, const std::string& table, const char* rgb)
{
    writeFile(root / "data/stardata/kelvanor.txt",
              "Star Parameters\n---------------\ntexture_source = No\ncolor_map = bv_colormap " + table +
                  " -1.0 3.0\n");
    writeFile(root / table, std::string("2\n") + rgb + " 1\n" + rgb + " 1\n");
}

// Whether the brightest star of the picture (the test catalogue's, at the centre) has only the
// given channel.
bool centreStarIsOnly(const fs::path& frame, int channel)
{
    Image img;
    if (!readPpm(frame, &img))
        return false;
    for (int c = 0; c < 3; ++c) {
        const int v = img.at(319, 319, c);
        if ((c == channel) != (v > 100))
            return false;
    }
    return true;
}

TEST(SceneStart, EachMissingFileEndsWithItsMessage)
{
    if (!haveDisplay())
        std::exit(kSkipExitCode);
    struct Case {
        const char* name;
        const char* removed;  // from the copy of the fixture tree; null: none
        std::vector<std::string> args;
        bool emptyRoot;       // TOPDIR names an empty directory
        std::string message;
        bool onStdout = false;  // the models' and the Sun's messages go to standard output
    };
    const fs::path emptyRoot = freshDir("emptyroot");
    const std::vector<std::string> dumpArgs = {"-dump", "out", "0", "movie3.script", "stars.star"};
    // A missing model or Sun: the name as given, then under the data root.
    auto modelCase = [&](const char* name, const char* file, const char* format) {
        char text[1024];
        std::snprintf(text, sizeof text, format, file, (emptyRoot.string() + "/" + file).c_str());
        return Case{name, file, dumpArgs, true, text, true};
    };
    const Case cases[] = {
        modelCase("milkywaygone", "data/objdata/MilkyWayEnv.obj", "Err: reading Milkyway model [%s] or [%s]\n"),
        modelCase("earthgone", "data/objdata/earth.obj", "Err: reading obj model [%s] or [%s]\n"),
        modelCase("cloudgone", "data/objdata/earthCloud.obj", "Err: reading obj model [%s] or [%s]\n"),
        modelCase("nightgone", "data/objdata/earthNight.obj", "Err: reading obj model [%s] or [%s]\n"),
        modelCase("sungone", "data/prtdata/SolarSystem/sun.prt", "Err : reading particles from [%s] or [%s]\n"),
        {"nostars", nullptr, {"-dump", "out", "0", "movie3.script"}, false,
         "Err: (initScene) Please input a list of .star files after movie script.\n\n"},
        {"starsgone", "stars.star", {"-dump", "out", "0", "movie3.script", "stars.star"}, false,
         "Err : can't read file [stars.star]!\n\n"},
        {"settingsgone", "data/stardata/kelvanor.txt", {"-dump", "out", "0", "movie3.script", "stars.star"}, true,
         "Err: failed to open [data/stardata/kelvanor.txt] or [" + emptyRoot.string() +
             "/data/stardata/kelvanor.txt]\n"},
        {"moviegone", "movie3.script", {"-dump", "out", "0", "movie3.script", "stars.star"}, false,
         "Err : in movie script [movie3.script]!\n\n"},
        // Without the ephemeris the scene runs on without the orrery.
        {"ephemerisgone", "data/ephemerisdata/binp_all.405", {"-dump", "out", "0", "movie3.script", "stars.star"},
         true,
         "Fail to open [data/ephemerisdata/binp_all.405] or [" + emptyRoot.string() +
             "/data/ephemerisdata/binp_all.405] - use no orrery mode.\n"},
    };
    std::vector<ProgramRun> runs(std::size(cases));
    std::vector<ProgramRun*> all;
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].cwd = fixtureCopy(cases[i].name);
        if (cases[i].removed)
            fs::remove(runs[i].cwd / cases[i].removed);
        runs[i].args = cases[i].args;
        if (cases[i].emptyRoot)
            runs[i].env = {{"TOPDIR", emptyRoot.string()}};
        all.push_back(&runs[i]);
    }
    runAll(all);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(runs[i].exitCode, 1);
        const std::string& stream = cases[i].onStdout ? runs[i].out : runs[i].err;
        EXPECT_NE(stream.find(cases[i].message), std::string::npos) << stream;
        const bool fatal = i + 1 < runs.size();
        EXPECT_EQ(filesStartingWith(runs[i].cwd, "out").size(), fatal ? 0u : 3u);
    }
    // The Sun found in the working directory is counted.
    EXPECT_NE(runs.back().out.find("- 1 particles read from data/prtdata/SolarSystem/sun.prt\n"), std::string::npos)
        << runs.back().out;
}

TEST(SceneStart, DataFilesComeFromTheWorkingDirectoryThenTheDataRoot)
{
    if (!haveDisplay())
        std::exit(kSkipExitCode);
    // A data root whose star settings name a red colour table below it.
    const fs::path root = fixtureCopy("redroot");
    writeColouredSettings(root, "data/stardata/red.txt", "1 0 0");
    const std::string movie = (root / "movie3.script").string(), stars = (root / "stars.star").string();

    ProgramRun fromEmpty, workingFirst, rootRule, defaultRoot;
    fromEmpty.cwd = freshDir("fromempty");
    fromEmpty.env = {{"TOPDIR", root.string()}};
    fromEmpty.args = {"-dump", "out", "0", movie, stars};

    // Settings of its own in the working directory win over the data root's, and their
    // names are taken as they stand.
    workingFirst.cwd = freshDir("workingfirst");
    writeColouredSettings(workingFirst.cwd, "data/stardata/green.txt", "0 1 0");
    workingFirst.env = {{"TOPDIR", root.string()}};
    workingFirst.args = fromEmpty.args;

    // A name inside the data root's settings is taken under the data root only, even when the
    // working directory has a file of that name.
    rootRule.cwd = freshDir("rootrule");
    writeFile(rootRule.cwd / "data/stardata/red.txt", "2\n0 1 0 1\n0 1 0 1\n");
    rootRule.env = {{"TOPDIR", root.string()}};
    rootRule.args = fromEmpty.args;

    // Without TOPDIR the data root is "../..".
    defaultRoot.cwd = root / "a/b";
    fs::create_directories(defaultRoot.cwd);
    defaultRoot.args = {"-dump", "out", "0", "../../movie3.script", "../../stars.star"};

    runAll({&fromEmpty, &workingFirst, &rootRule, &defaultRoot});
    struct Expect {
        const char* name;
        const ProgramRun* run;
        int channel;
    };
    for (const Expect& e : {Expect{"fromempty", &fromEmpty, 0}, Expect{"workingfirst", &workingFirst, 1},
                            Expect{"rootrule", &rootRule, 0}, Expect{"defaultroot", &defaultRoot, 0}}) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.run->exitCode, 1);
        EXPECT_EQ(e.run->err.find("Err"), std::string::npos) << e.run->err;
        // The Sun comes from the data root, where it is not counted.
        EXPECT_EQ(e.run->out.find("particles read from"), std::string::npos) << e.run->out;
        EXPECT_NE(e.run->out.find("try to setup orrery ... datasize = ["), std::string::npos) << e.run->out;
        EXPECT_EQ(filesStartingWith(e.run->cwd, "out").size(), 3u);
        EXPECT_TRUE(centreStarIsOnly(e.run->cwd / "out.0000.pnm", e.channel));
    }
}

}  // namespace
