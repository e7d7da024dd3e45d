// The snapshot mode as the user runs it: a fresh process each time (the world's random numbers
// start afresh in each process, so only a fresh process starts from the first layout), no display.
#include "snapshot.h"

#include "png_file.h"
#include "private_temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

// ENVIRONMENT: NAME=VALUE words for the saver's environment.
int runOrrery(const std::string &arguments, std::string *errorOutput = nullptr, const std::string &environment = "")
{
    // Each run reuses this file; the shell's redirection empties it first, so the text read below
    // belongs to this run alone.
    std::string errPath = privateTempDir() + "stderr.txt";
    // env takes NAME=VALUE words only before the program's name, so ENVIRONMENT stands there. It
    // is left unquoted for the shell to expand, and a preload set this way reaches the saver but
    // not the shell or env.
    std::string command = "env -u DISPLAY " + environment + " '" ORRERY_BINARY "' " + arguments + " 2>'" + errPath + "'";
    int status = std::system(command.c_str());
    if (errorOutput) {
        std::ifstream in(errPath);
        std::stringstream text;
        text << in.rdbuf();
        *errorOutput = text.str();
    }
    // -1 stands for anything but a normal exit, so it can never match an expected exit status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Census
{
    size_t black = 0;
    size_t white = 0;
    size_t coloured = 0;  // anything not grey: the picture has no colour
};

// Greys between 0 and 255 go into no counter, so the three need not add up to the number of
// pixels.
Census census(const PngFile &png)
{
    Census c;
    // Written as i + 2 < size because size - 2 would wrap round on an empty picture.
    for (size_t i = 0; i + 2 < png.rgb.size(); i += 3) {
        std::uint8_t r = png.rgb[i], g = png.rgb[i + 1], b = png.rgb[i + 2];
        if (r != g || g != b)
            ++c.coloured;
        else if (r == 0)
            ++c.black;
        else if (r == 255)
            ++c.white;
    }
    return c;
}

class Snapshot : public testing::Test
{
protected:
    std::string path(const char *name) { return privateTempDir() + name; }
    std::vector<std::uint8_t> bytes(const std::string &file)
    {
        // A file that cannot be opened gives an empty vector, so callers assert the saver's exit
        // status before they compare.
        std::ifstream in(file, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace

TEST(SnapshotPlan, StepsBecomeFramesOfTwoSteps)
{
    struct Case { int steps; int frames; bool firstDrawOnly; };
    // An odd count is made up by a first frame that only draws: 3 steps are 1 + 2, hence two
    // frames.
    const Case cases[] = { { 1, 1, true }, { 2, 1, false }, { 3, 2, true }, { 20, 10, false }, { 4000, 2000, false } };
    for (const Case &c : cases) {
        SnapshotPlan plan = planSnapshot(c.steps);
        EXPECT_EQ(plan.frames, c.frames) << c.steps;
        EXPECT_EQ(plan.firstDrawOnly, c.firstDrawOnly) << c.steps;
    }
}

// Records the calls the snapshot makes, one letter each: s step, d draw, p present, t dispatchTick.
struct CallLog
{
    std::string calls;
    void step() { calls += 's'; }
    void draw() { calls += 'd'; }
    void dispatchTick() { calls += 't'; }
};

TEST(SnapshotFrames, AreStepDrawPresentWithADispatchAfterEveryTenth)
{
    struct Case { int steps; std::string calls; };
    const std::string tenFrames = "sdpsdpsdpsdpsdpsdpsdpsdpsdpsdpt";
    // A draw counts as one step, so "sdp" is two and "dp" one. 5 steps are 1 + 2 + 2. For 19,
    // substr(3) cuts off the first "sdp" and "dp" replaces it: still ten frames, so the dispatch
    // at the end stays.
    const Case cases[] = {
        { 1, "dp" },
        { 2, "sdp" },
        { 5, "dpsdpsdp" },
        { 20, tenFrames },
        { 22, tenFrames + "sdp" },
        { 40, tenFrames + tenFrames },
        { 19, "dp" + tenFrames.substr(3) },
    };
    for (const Case &c : cases) {
        CallLog log;
        playSnapshotFrames(log, c.steps, [&log] { log.calls += 'p'; });
        EXPECT_EQ(log.calls, c.calls) << c.steps << " steps";
        // Checks the sum independently of the expected strings, so a wrong row in the table is
        // noticed too.
        size_t steps = std::count(log.calls.begin(), log.calls.end(), 's') + std::count(log.calls.begin(), log.calls.end(), 'd');
        EXPECT_EQ(steps, static_cast<size_t>(c.steps)) << "draw steps once itself";
    }
}

TEST_F(Snapshot, IsAnOpaquePictureOfTheAskedSizeWithWhiteOnBlack)
{
    std::string file = path("600.png");
    ASSERT_EQ(runOrrery("--snapshot '" + file + "' --steps 600 --size 320x200"), 0);
    PngFile png(file);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 320u);
    EXPECT_EQ(png.height, 200u);
    EXPECT_FALSE(png.hasAlpha);
    Census c = census(png);
    EXPECT_EQ(c.coloured, 0u);
    // rgb holds three bytes a pixel: of 64000 pixels more than 51200 must be black.
    EXPECT_GT(c.black, png.rgb.size() / 3 * 8 / 10) << "the background is black";
    EXPECT_GT(c.white, 50u) << "circle outlines and 3 x 3 dots are white";
}

TEST_F(Snapshot, AtTheFirstStepEverythingIsStillBeyondTheEdges)
{
    std::string file = path("1.png");
    ASSERT_EQ(runOrrery("--snapshot '" + file + "' --steps 1 --size 320x200"), 0);
    PngFile png(file);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(census(png).black, size_t(320 * 200));
}

TEST_F(Snapshot, SameStepsGiveTheSamePictureAndOtherStepsAnother)
{
    std::string a = path("a.png"), b = path("b.png"), c = path("c.png");
    ASSERT_EQ(runOrrery("--snapshot '" + a + "' --steps 400 --size 256x160"), 0);
    ASSERT_EQ(runOrrery("--snapshot '" + b + "' --steps 400 --size 256x160"), 0);
    // Two more steps are one more frame, the smallest change that must show. Without this third
    // picture, a saver that ignored --steps would pass.
    ASSERT_EQ(runOrrery("--snapshot '" + c + "' --steps 402 --size 256x160"), 0);
    EXPECT_EQ(bytes(a), bytes(b));
    EXPECT_NE(bytes(a), bytes(c));
}

TEST_F(Snapshot, RandCallsOfAnotherLibraryLeaveThePictureAsItIs)
{
    std::string alone = path("alone.png"), shared = path("shared.png");
    ASSERT_EQ(runOrrery("--snapshot '" + alone + "' --steps 400 --size 256x160"), 0);
    // A sanitised build wants its own runtime first among the preloaded libraries.
    const std::string preload = "LD_PRELOAD=\"$(ldd '" ORRERY_BINARY "' | awk '/libasan/ { printf \"%s \", $3 }')" RAND_CALLER "\"";
    // The same command as before except for the preloaded library, so a difference can only come
    // from its rand() calls.
    ASSERT_EQ(runOrrery("--snapshot '" + shared + "' --steps 400 --size 256x160", nullptr, preload), 0);
    // Compared inside EXPECT_TRUE so that a failure prints the message and not the bytes of two
    // files.
    EXPECT_TRUE(bytes(alone) == bytes(shared)) << "the layout moved with the other library's rand() calls";
}

TEST_F(Snapshot, AFileThatCannotBeWrittenEndsWithOneAndSaysWhy)
{
    std::string errors;
    // The folder does not exist, so creating the file fails whatever rights the test runs with;
    // few steps and a tiny size keep the run short.
    EXPECT_EQ(runOrrery("--snapshot /nonexistent-dir/x.png --steps 2 --size 16x16", &errors), 1);
    EXPECT_NE(errors.find("/nonexistent-dir/x.png"), std::string::npos) << errors;
}
