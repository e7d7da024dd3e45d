#include "options.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Digits only, no sign, no spaces; false on overflow past max.
bool parseUnsigned(const std::string &text, int base, unsigned long max, unsigned long &value)
{
    if (text.empty())
        return false;
    for (char c : text) {
        bool digit = (c >= '0' && c <= '9')
            || (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        if (!digit)
            return false;
    }
    errno = 0;
    char *end = nullptr;
    unsigned long long parsed = std::strtoull(text.c_str(), &end, base);
    if (errno != 0 || *end != '\0' || parsed > max)
        return false;
    value = static_cast<unsigned long>(parsed);
    return true;
}

bool parseSize(const std::string &text, int &width, int &height)
{
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    unsigned long w = 0, h = 0;
    if (!parseUnsigned(text.substr(0, x), 10, MaxSide, w) || !parseUnsigned(text.substr(x + 1), 10, MaxSide, h))
        return false;
    if (w == 0 || h == 0)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// X resource ids are 32-bit; 0 is None and never a window.
bool parseWindowId(const std::string &text, unsigned long &id)
{
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    bool ok = hex ? parseUnsigned(text.substr(2), 16, 0xFFFFFFFFul, id)
                  : parseUnsigned(text, 10, 0xFFFFFFFFul, id);
    return ok && id != 0;
}

const char *modeOption(SaverMode mode)
{
    switch (mode) {
    case SaverMode::Window: return "--window";
    case SaverMode::FullScreen: return "--fullscreen";
    case SaverMode::Root: return "--root";
    case SaverMode::HostWindow: return "--window-id";
    case SaverMode::Snapshot: return "--snapshot";
    case SaverMode::Help: return "--help";
    }
    return "";
}

// X programs, XScreenSaver's hack lines among them, spell long options with one dash.
std::string normalised(const std::string &arg)
{
    if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-')
        return "-" + arg;
    return arg;
}

} // namespace

ParseResult parseOptions(const std::vector<std::string> &args, const char *xscreensaverWindow)
{
    ParseResult result;
    Options &options = result.options;
    bool modeGiven = false;
    std::string geometryArg, sizeArg, stepsArg, delayArg;  // remembered to check they suit the mode
    bool delayGiven = false, fpsGiven = false;

    auto fail = [&result](const std::string &message) {
        result.error = "orrery: " + message;
        return result;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = normalised(args[i]);
        std::string value;
        bool hasInlineValue = false;
        size_t equals = name.find('=');
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasInlineValue = true;
        }

        bool takesValue = name == "--geometry" || name == "--window-id" || name == "--snapshot"
            || name == "--steps" || name == "--size" || name == "--delay";
        bool isFlag = name == "--window" || name == "--fullscreen" || name == "--root"
            || name == "--help" || name == "-h" || name == "--fps";
        if (!takesValue && !isFlag)
            return fail("unknown option: " + args[i]);
        if (isFlag && hasInlineValue)
            return fail(name + " takes no value: " + args[i]);
        if (takesValue && !hasInlineValue) {
            if (i + 1 >= args.size())
                return fail(name + " needs a value");
            value = args[++i];
        }

        if (name == "--help" || name == "-h") {
            options.mode = SaverMode::Help;
            return result;
        }

        if (name == "--fps") {
            fpsGiven = true;
            continue;
        }

        SaverMode mode;
        if (name == "--window") {
            mode = SaverMode::Window;
        } else if (name == "--fullscreen") {
            mode = SaverMode::FullScreen;
        } else if (name == "--root") {
            mode = SaverMode::Root;
        } else if (name == "--window-id") {
            if (!parseWindowId(value, options.windowId))
                return fail("bad --window-id value: '" + value + "' (want a decimal or 0x hex window id)");
            mode = SaverMode::HostWindow;
        } else if (name == "--snapshot") {
            if (value.empty())
                return fail("--snapshot needs a file name");
            options.snapshotPath = value;
            mode = SaverMode::Snapshot;
        } else {
            if (name == "--geometry")
                geometryArg = value;
            else if (name == "--size")
                sizeArg = value;
            else if (name == "--delay") {
                delayArg = value;
                delayGiven = true;
            }
            else
                stepsArg = value;
            continue;
        }

        // XScreenSaver's settings program previews a hack by appending --window-id to its --root
        // line: the named window decides, in whichever order the two come.
        bool rootAndWindowId = (mode == SaverMode::Root && options.mode == SaverMode::HostWindow)
            || (mode == SaverMode::HostWindow && options.mode == SaverMode::Root);
        if (modeGiven && rootAndWindowId) {
            options.mode = SaverMode::HostWindow;
            continue;
        }
        if (modeGiven && mode != options.mode)
            return fail(std::string("conflicting modes: ") + modeOption(options.mode) + " and " + modeOption(mode));
        options.mode = mode;
        modeGiven = true;
    }

    // XScreenSaver names its window in the environment and may also pass --root.
    bool hostEnv = xscreensaverWindow && *xscreensaverWindow;
    if (hostEnv && (!modeGiven || options.mode == SaverMode::Root)) {
        if (!parseWindowId(xscreensaverWindow, options.windowId))
            return fail(std::string("bad XSCREENSAVER_WINDOW value: '") + xscreensaverWindow + "'");
        options.mode = SaverMode::HostWindow;
    }

    if (!geometryArg.empty() && options.mode != SaverMode::Window)
        return fail(std::string("--geometry only applies to --window, not ") + modeOption(options.mode));
    if (!geometryArg.empty() && !parseSize(geometryArg, options.width, options.height))
        return fail("bad --geometry value: '" + geometryArg + "' (want WxH, each 1 to " + std::to_string(MaxSide) + ")");

    if ((!sizeArg.empty() || !stepsArg.empty()) && options.mode != SaverMode::Snapshot)
        return fail(std::string(sizeArg.empty() ? "--steps" : "--size") + " only applies to --snapshot");
    if (!sizeArg.empty() && !parseSize(sizeArg, options.width, options.height))
        return fail("bad --size value: '" + sizeArg + "' (want WxH, each 1 to " + std::to_string(MaxSide) + ")");
    if (!stepsArg.empty()) {
        unsigned long steps = 0;
        if (!parseUnsigned(stepsArg, 10, MaxSteps, steps) || steps == 0)
            return fail("bad --steps value: '" + stepsArg + "' (want 1 to " + std::to_string(MaxSteps) + ")");
        options.steps = static_cast<int>(steps);
    }

    // A snapshot is one picture after a number of steps: it has no frame period and no frame rate.
    if ((delayGiven || fpsGiven) && options.mode == SaverMode::Snapshot)
        return fail(std::string(fpsGiven ? "--fps" : "--delay") + " does not apply to --snapshot");
    if (delayGiven) {
        unsigned long delay = 0;
        if (!parseUnsigned(delayArg, 10, MaxDelay, delay))
            return fail("bad --delay value: '" + delayArg + "' (want microseconds, 0 to " + std::to_string(MaxDelay) + ")");
        options.delay = static_cast<int>(delay);
    }
    options.fps = fpsGiven;
    return result;
}

std::string usageText()
{
    return "Usage: orrery [MODE] [OPTIONS]\n"
           "Circles drift and push each other apart; white dots fly between them and orbit.\n"
           "\n"
           "Modes:\n"
           "  --window             a window of its own (the default)\n"
           "  --fullscreen         cover the whole screen\n"
           "  --root               draw on the root window (desktop background)\n"
           "  --window-id ID       draw into an existing window (decimal or 0x hex id);\n"
           "                       it wins over --root and over XSCREENSAVER_WINDOW\n"
           "  --snapshot FILE.png  render offscreen, no display needed, and write a PNG\n"
           "  --help               show this text\n"
           "\n"
           "Options:\n"
           "  --geometry WxH       window size for --window (default 1024x640)\n"
           "  --size WxH           picture size for --snapshot (default 1024x640)\n"
           "  --steps N            simulation steps before the snapshot (default 4000,\n"
           "                       two per 10 ms frame, so 4000 is 20 s of animation)\n"
           "  --delay MICROSECONDS frame period (default 10000; two simulation steps a frame,\n"
           "                       so a longer period slows the animation; 0: as fast as it draws)\n"
           "  --fps                show the frame rate and the CPU load in the bottom-left corner\n"
           "\n"
           "In --window and --fullscreen a key, a mouse button or moving the pointer more than\n"
           "4 pixels ends the saver; in --root and --window-id mode SIGTERM or SIGINT does.\n"
           "XSCREENSAVER_WINDOW (set by XScreenSaver) names the window to draw into when the\n"
           "command line gives no mode or only --root.\n"
           "Long options may also be written with one dash (-root), values also as --name=value.\n"
           "\n"
           "On Mesa's software renderer (llvmpipe) the saver rasterises on its drawing thread\n"
           "alone, as LP_NUM_THREADS=0 would, unless LP_NUM_THREADS is set: a value you set is\n"
           "kept.\n";
}
