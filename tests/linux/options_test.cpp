/*
 * Runs parseOptions over two tables of command lines, one whose rows must parse and one whose rows
 * must be refused, without starting the saver. Each row carries the arguments and the
 * XSCREENSAVER_WINDOW text, which goes in as a plain parameter, so no row depends on the
 * environment of the test process. A good row fixes the resulting mode and values; a bad row fixes
 * a fragment of the error text. Some limits are held from both sides, with the last accepted value
 * in the first table and the first refused one in the second.
 */
#include "options.h"

#include <gtest/gtest.h>

namespace {

// Rows fill this aggregate by position, so the order of the fields is part of the table. A new
// field belongs at the end with a default, or the existing rows shift.
struct GoodCase
{
    std::vector<std::string> args;
    // nullptr stands for an unset variable and "" for one that is set but empty; the table expects
    // both to leave the mode at Window when there are no arguments.
    const char *xscreensaverWindow;
    SaverMode mode;
    int width;
    int height;
    // Expected to be 0 in every row whose mode is not HostWindow, even when the environment names
    // a window that --window or --snapshot overrides.
    unsigned long windowId;
    int steps;
    // From here on a row may stop early and take the defaults. To give a later field it must spell
    // out those before it, as the --fps rows do with 4000, 10000, true.
    int delay = 10000;
    bool fps = false;
    Backend backend = Backend::Automatic;
};

// Rebuilds a row as a shell-like line for failure messages: { "-root" } with "0x600001" becomes
// "XSCREENSAVER_WINDOW=0x600001 -root". The separator is added only once there is text, so a line
// without the variable has no leading space. An empty variable still prints its name, which keeps
// that row distinct from "(nothing)".
std::string joined(const std::vector<std::string> &args, const char *xscreensaverWindow)
{
    std::string text = xscreensaverWindow ? std::string("XSCREENSAVER_WINDOW=") + xscreensaverWindow : "";
    for (const std::string &arg : args)
        text += (text.empty() ? "" : " ") + arg;
    return text.empty() ? "(nothing)" : text;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GoodCase. Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const GoodCase &c, std::ostream *out)
{
    *out << joined(c.args, c.xscreensaverWindow);
}

class GoodCommandLine : public testing::TestWithParam<GoodCase> {};

// Runs once for each row of the table below. Every field is compared in every row, so an option
// that disturbs an unrelated value fails too.
TEST_P(GoodCommandLine, GivesTheModeAndValues)
{
    const GoodCase &c = GetParam();
    ParseResult result = parseOptions(c.args, c.xscreensaverWindow);
    // Stops the row here when the line was refused, so the message is the parser's own error and
    // not a string of mismatched values.
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.options.mode, c.mode);
    EXPECT_EQ(result.options.width, c.width);
    EXPECT_EQ(result.options.height, c.height);
    EXPECT_EQ(result.options.windowId, c.windowId);
    EXPECT_EQ(result.options.steps, c.steps);
    EXPECT_EQ(result.options.delay, c.delay);
    EXPECT_EQ(result.options.fps, c.fps);
    EXPECT_EQ(result.options.backend, c.backend);
}

// The first row gives the defaults that the others deviate from: a 1024x640 window, 4000 steps, a
// delay of 10000. The upper limits that must still pass are 8192X8192, with a capital X, and a
// delay of 10000000. Precedence shows in combinations: "-window-id 0x1e00003 -root" with 0x600001
// in the environment gives 0x1e00003, while "-root" alone would take 0x600001. After --help the
// unknown --bogus is no error, though the second table refuses it on its own.
INSTANTIATE_TEST_SUITE_P(Options, GoodCommandLine, testing::Values(
    GoodCase{ {}, nullptr, SaverMode::Window, 1024, 640, 0, 4000 },
    GoodCase{ { "--window", "--geometry", "800x600" }, nullptr, SaverMode::Window, 800, 600, 0, 4000 },
    GoodCase{ { "--geometry=1x1" }, nullptr, SaverMode::Window, 1, 1, 0, 4000 },
    GoodCase{ { "--geometry", "8192X8192" }, nullptr, SaverMode::Window, 8192, 8192, 0, 4000 },
    GoodCase{ { "--fullscreen" }, nullptr, SaverMode::FullScreen, 1024, 640, 0, 4000 },
    GoodCase{ { "-root" }, nullptr, SaverMode::Root, 1024, 640, 0, 4000 },
    GoodCase{ { "--root", "--root" }, nullptr, SaverMode::Root, 1024, 640, 0, 4000 },
    GoodCase{ { "--window-id", "0x2a00007" }, nullptr, SaverMode::HostWindow, 1024, 640, 0x2a00007, 4000 },
    GoodCase{ { "--window-id", "4194311" }, nullptr, SaverMode::HostWindow, 1024, 640, 4194311, 4000 },
    // XScreenSaver names its window in the environment, with or without -root on the line.
    GoodCase{ {}, "0x600001", SaverMode::HostWindow, 1024, 640, 0x600001, 4000 },
    GoodCase{ { "-root" }, "6291457", SaverMode::HostWindow, 1024, 640, 6291457, 4000 },
    GoodCase{ {}, "", SaverMode::Window, 1024, 640, 0, 4000 },
    // XScreenSaver's settings program appends --window-id to the hack's --root line.
    GoodCase{ { "--root", "--window-id", "0x1e00003" }, nullptr, SaverMode::HostWindow, 1024, 640, 0x1e00003, 4000 },
    GoodCase{ { "-window-id", "0x1e00003", "-root" }, "0x600001", SaverMode::HostWindow, 1024, 640, 0x1e00003, 4000 },
    // An explicit mode other than --root wins over the environment.
    GoodCase{ { "--window" }, "0x600001", SaverMode::Window, 1024, 640, 0, 4000 },
    GoodCase{ { "--window-id", "0x10" }, "0x600001", SaverMode::HostWindow, 1024, 640, 0x10, 4000 },
    GoodCase{ { "--snapshot", "a.png" }, nullptr, SaverMode::Snapshot, 1024, 640, 0, 4000 },
    GoodCase{ { "--snapshot", "a.png" }, "0x600001", SaverMode::Snapshot, 1024, 640, 0, 4000 },
    GoodCase{ { "--steps", "7", "--size", "320x200", "--snapshot=a.png" }, nullptr, SaverMode::Snapshot, 320, 200, 0, 7 },
    GoodCase{ { "--window", "--help", "--bogus" }, nullptr, SaverMode::Help, 1024, 640, 0, 4000 },
    // XScreenSaver's standard options, in the spellings its settings files and users write.
    GoodCase{ { "--delay", "20000" }, nullptr, SaverMode::Window, 1024, 640, 0, 4000, 20000 },
    GoodCase{ { "-delay", "0" }, nullptr, SaverMode::Window, 1024, 640, 0, 4000, 0 },
    GoodCase{ { "--root", "--delay=10000000" }, nullptr, SaverMode::Root, 1024, 640, 0, 4000, 10000000 },
    GoodCase{ { "--fps" }, nullptr, SaverMode::Window, 1024, 640, 0, 4000, 10000, true },
    GoodCase{ { "-root", "-fps", "-delay", "5000" }, "0x600001", SaverMode::HostWindow, 1024, 640, 0x600001, 4000, 5000, true },
    GoodCase{ { "--fps", "--fullscreen", "--fps" }, nullptr, SaverMode::FullScreen, 1024, 640, 0, 4000, 10000, true },
    // X hacks' --no-fps; of --fps and --no-fps the last one wins.
    GoodCase{ { "--no-fps" }, nullptr, SaverMode::Window, 1024, 640, 0, 4000, 10000, false },
    GoodCase{ { "--fps", "-no-fps" }, nullptr, SaverMode::Window, 1024, 640, 0, 4000, 10000, false },
    GoodCase{ { "-root", "--no-fps", "--fps" }, nullptr, SaverMode::Root, 1024, 640, 0, 4000, 10000, true },
    // A value given twice: the last one wins.
    GoodCase{ { "--delay", "5", "--delay=7", "--geometry", "9x9", "--geometry", "8x6" }, nullptr, SaverMode::Window,
              8, 6, 0, 4000, 7 },
    GoodCase{ { "--window-id", "5", "--root", "--window-id", "6" }, "0x600001", SaverMode::HostWindow, 1024, 640, 6,
              4000 },
    // A windowing system forced; of --wayland and --x11 the last one wins.
    GoodCase{ { "--wayland" }, nullptr, SaverMode::Window, 1024, 640, 0, 4000, 10000, false, Backend::Wayland },
    GoodCase{ { "--fullscreen", "-x11" }, nullptr, SaverMode::FullScreen, 1024, 640, 0, 4000, 10000, false, Backend::X11 },
    GoodCase{ { "--x11", "--fullscreen", "-wayland" }, "", SaverMode::FullScreen, 1024, 640, 0, 4000, 10000, false,
              Backend::Wayland },
    GoodCase{ { "--root", "--x11" }, nullptr, SaverMode::Root, 1024, 640, 0, 4000, 10000, false, Backend::X11 },
    GoodCase{ { "--wayland", "--x11" }, "0x600001", SaverMode::HostWindow, 1024, 640, 0x600001, 4000, 10000, false,
              Backend::X11 }
));

// Holds no expected options, since a refused line is judged by its message alone.
struct BadCase
{
    std::vector<std::string> args;
    const char *xscreensaverWindow;
    // A literal fragment, not a pattern. It uses the two-dash spelling even where the row types
    // one dash: "-no-fps" with --snapshot must be reported as "--no-fps".
    const char *named;  // what the message must name
};

// A separate overload is needed because GoogleTest selects the printer by the parameter's type;
// both share joined() so that the two suites read alike.
void PrintTo(const BadCase &c, std::ostream *out)
{
    *out << joined(c.args, c.xscreensaverWindow);
}

class BadCommandLine : public testing::TestWithParam<BadCase> {};

// A line that is wrongly accepted fails as well: its error is empty, and an empty string contains
// none of the fragments.
TEST_P(BadCommandLine, IsRefusedWithOneLineNamingIt)
{
    const BadCase &c = GetParam();
    ParseResult result = parseOptions(c.args, c.xscreensaverWindow);
    EXPECT_NE(result.error.find(c.named), std::string::npos) << result.error;
    // Even a trailing newline is refused, so the caller has to add its own when printing.
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
    // rfind with position 0 can match only at the very start, which makes this a prefix test; 0u
    // is the index of the match.
    EXPECT_EQ(result.error.rfind("orrery: ", 0), 0u);
}

// Several rows sit just outside a limit: a delay of 10000001 is one more than the largest
// accepted, and 0x100000000 is the first window id that needs more than 32 bits. "0x600" as a
// geometry is a width of 0, not a hexadecimal number. Where two complaints are possible the row
// fixes which one wins: --size with an empty value but no --snapshot must be told that it only
// applies to --snapshot, not that its value is bad.
INSTANTIATE_TEST_SUITE_P(Options, BadCommandLine, testing::Values(
    BadCase{ { "--bogus" }, nullptr, "--bogus" },
    BadCase{ { "-x" }, nullptr, "-x" },
    BadCase{ { "stray" }, nullptr, "stray" },
    BadCase{ { "--geometry" }, nullptr, "--geometry" },
    BadCase{ { "--geometry", "800" }, nullptr, "800" },
    BadCase{ { "--geometry", "0x600" }, nullptr, "0x600" },
    BadCase{ { "--geometry", "800x-6" }, nullptr, "800x-6" },
    BadCase{ { "--geometry", "99999x600" }, nullptr, "99999x600" },
    BadCase{ { "--geometry", "99999999999999999999x1" }, nullptr, "99999999999999999999x1" },
    BadCase{ { "--window-id", "0" }, nullptr, "--window-id" },
    BadCase{ { "--window-id", "0xzz" }, nullptr, "0xzz" },
    BadCase{ { "--window-id", "-5" }, nullptr, "-5" },
    BadCase{ { "--window-id", "0x100000000" }, nullptr, "0x100000000" },
    BadCase{ {}, "junk", "XSCREENSAVER_WINDOW" },
    BadCase{ { "--window", "--root" }, nullptr, "--root" },
    BadCase{ { "--fullscreen", "--snapshot", "a.png" }, nullptr, "--snapshot" },
    BadCase{ { "--root", "--geometry", "10x10" }, nullptr, "--geometry" },
    BadCase{ { "--steps", "10" }, nullptr, "--steps" },
    BadCase{ { "--snapshot", "a.png", "--steps", "0" }, nullptr, "--steps" },
    BadCase{ { "--snapshot", "a.png", "--steps", "1e3" }, nullptr, "1e3" },
    BadCase{ { "--snapshot", "a.png", "--size", "10x" }, nullptr, "10x" },
    BadCase{ { "--snapshot" }, nullptr, "--snapshot" },
    BadCase{ { "--root=yes" }, nullptr, "--root" },
    BadCase{ { "--delay", "-5" }, nullptr, "-5" },
    BadCase{ { "--delay", "abc" }, nullptr, "abc" },
    BadCase{ { "--delay", "99999999999" }, nullptr, "99999999999" },
    BadCase{ { "--delay", "10000001" }, nullptr, "10000001" },
    BadCase{ { "--delay=" }, nullptr, "--delay" },
    BadCase{ { "--delay" }, nullptr, "--delay" },
    BadCase{ { "--fps=1" }, nullptr, "--fps" },
    BadCase{ { "--snapshot", "a.png", "--delay", "100" }, nullptr, "--delay" },
    BadCase{ { "--fps", "--snapshot", "a.png" }, nullptr, "--fps" },
    // An empty value is a bad value, not an absent one.
    BadCase{ { "--snapshot", "a.png", "--steps", "" }, nullptr, "--steps value: ''" },
    BadCase{ { "--snapshot", "a.png", "--steps=" }, nullptr, "--steps value: ''" },
    BadCase{ { "--snapshot", "a.png", "--size", "" }, nullptr, "--size value: ''" },
    BadCase{ { "--geometry", "" }, nullptr, "--geometry value: ''" },
    BadCase{ { "--window", "--geometry=" }, nullptr, "--geometry value: ''" },
    BadCase{ { "--size", "" }, nullptr, "--size only applies to --snapshot" },
    BadCase{ { "--root", "--geometry", "" }, nullptr, "--geometry only applies to --window" },
    BadCase{ { "--snapshot=" }, nullptr, "--snapshot" },
    BadCase{ { "--window-id", "" }, nullptr, "--window-id value: ''" },
    BadCase{ { "--delay", "" }, nullptr, "--delay value: ''" },
    BadCase{ { "--no-fps=0" }, nullptr, "--no-fps" },
    BadCase{ { "--snapshot", "a.png", "-no-fps" }, nullptr, "--no-fps" },
    BadCase{ { "--nofps" }, nullptr, "--nofps" },
    // The root window and XScreenSaver's hosts are X11 windows, whichever way they are named.
    BadCase{ { "--wayland", "--root" }, nullptr, "--wayland does not apply to --root" },
    BadCase{ { "--root", "--window-id", "5", "--x11", "--wayland" }, nullptr, "--wayland does not apply to --window-id" },
    BadCase{ { "--wayland" }, "0x600001", "--wayland does not apply to XSCREENSAVER_WINDOW" },
    BadCase{ { "-root", "-wayland" }, "0x600001", "--wayland does not apply to XSCREENSAVER_WINDOW" },
    BadCase{ { "--snapshot", "a.png", "--wayland" }, nullptr, "--wayland does not apply to --snapshot" },
    BadCase{ { "--x11", "--snapshot", "a.png" }, nullptr, "--x11 does not apply to --snapshot" },
    BadCase{ { "--x11=yes" }, nullptr, "--x11" }
));

} // namespace
