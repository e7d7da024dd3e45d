/*
 * Turns the command line words and the value of XSCREENSAVER_WINDOW into one Options, or into a
 * one-line error. parseOptions works in passes: it splits the words into options and values with
 * the help of the table in findRule, lets chooseMode settle the mode from the complete list, and
 * only then checks each option's scope and stores its value. The mode comes first because the
 * scope check depends on it, and a mode option may stand after the options it governs. The first
 * error ends the parse.
 */
#include "options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

namespace {

// Digits only, no sign, no spaces; false on overflow past max.
bool parseUnsigned(const std::string &text, int base, unsigned long max, unsigned long &value)
{
    // An empty text holds no character for the loop below to refuse, and strtoull would read it as
    // 0.
    if (text.empty())
        return false;
    // strtoull alone is too generous: it skips leading blanks, takes a sign and, in base 16,
    // accepts a 0x prefix of its own. Checking each character first refuses " 5", "-1" and
    // "0x0x10".
    for (char c : text) {
        bool digit = (c >= '0' && c <= '9')
            || (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        if (!digit)
            return false;
    }
    // strtoull sets errno on overflow but never clears it, so an old error left there would make a
    // good number look too large.
    errno = 0;
    char *end = nullptr;
    // Parsed in the wider type, so that a number beyond 32 bits is still compared whole with max
    // where unsigned long is 32 bits. value is written only on success.
    unsigned long long parsed = std::strtoull(text.c_str(), &end, base);
    if (errno != 0 || *end != '\0' || parsed > max)
        return false;
    value = static_cast<unsigned long>(parsed);
    return true;
}

// Splits at the first x, so "800x600" gives 800 and 600, while "800x600x2" leaves "600x2" for the
// height, which parseUnsigned refuses. width and height change only when both sides are good;
// MaxSide keeps the casts to int in range.
bool parseSize(const std::string &text, int &width, int &height)
{
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    unsigned long w = 0, h = 0;
    if (!parseUnsigned(text.substr(0, x), 10, MaxSide, w) || !parseUnsigned(text.substr(x + 1), 10, MaxSide, h))
        return false;
    // parseUnsigned has an upper limit only, so 0 has to be refused here.
    if (w == 0 || h == 0)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// X resource ids are 32-bit; 0 is None and never a window.
bool parseWindowId(const std::string &text, unsigned long &id)
{
    // The prefix is cut off because parseUnsigned takes digits only: "0x1A" is passed on as "1A"
    // and gives 26. A bare "0x" is too short to count as hex, goes the decimal way and fails at
    // the x.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    bool ok = hex ? parseUnsigned(text.substr(2), 16, 0xFFFFFFFFul, id)
                  : parseUnsigned(text, 10, 0xFFFFFFFFul, id);
    return ok && id != 0;
}

// The spelling of a mode in error messages. A HostWindow that came from the environment is also
// spelled --window-id here, so parseOptions tells the two cases apart itself for its --wayland
// message.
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
    // "-root" becomes "--root". "-h" is only two characters long and stays as it is, which is why
    // it has a row of its own in the table.
    if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-')
        return "-" + arg;
    return arg;
}

// Where an option means something; anywhere else it is refused, not ignored.
enum class Scope { AnyMode, WindowOnly, SnapshotOnly, NotSnapshot };

// One row of the option table. parseOptions uses name and takesValue while splitting the words,
// chooseMode uses selects, and scope and store come into play once the mode is settled. A new
// option needs a row in findRule and, if no present function fits, a store function.
struct OptionRule
{
    const char *name;
    bool takesValue;
    std::optional<SaverMode> selects;  // the mode a mode option chooses
    Scope scope;
    bool (*store)(const std::string &value, Options &options);  // false: a bad value
    // A std::string rather than a literal, since some rows build it from the limits in options.h.
    std::string wanted;  // what a good value looks like, for the message
};

// For mode options without a value: their effect comes from selects, but store is called for each
// given option and so must not be null.
bool storeNothing(const std::string &, Options &) { return true; }
bool storeWindowId(const std::string &value, Options &options) { return parseWindowId(value, options.windowId); }
// --geometry and --size both write width and height. Their scopes name different modes, so the two
// cannot both pass in one command line.
bool storeSize(const std::string &value, Options &options) { return parseSize(value, options.width, options.height); }

bool storeFpsOn(const std::string &, Options &options)
{
    options.fps = true;
    return true;
}

bool storeFpsOff(const std::string &, Options &options)
{
    options.fps = false;
    return true;
}

bool storeWayland(const std::string &, Options &options)
{
    options.backend = Backend::Wayland;
    return true;
}

bool storeX11(const std::string &, Options &options)
{
    options.backend = Backend::X11;
    return true;
}

// The path is stored before it is tested; an empty one, as from "--snapshot=", returns false and
// so ends the parse with an error.
bool storeSnapshotPath(const std::string &value, Options &options)
{
    options.snapshotPath = value;
    return !value.empty();
}

// Zero steps are refused, unlike a delay of 0, which storeDelay accepts as "no waiting between
// frames".
bool storeSteps(const std::string &value, Options &options)
{
    unsigned long steps = 0;
    if (!parseUnsigned(value, 10, MaxSteps, steps) || steps == 0)
        return false;
    options.steps = static_cast<int>(steps);
    return true;
}

bool storeDelay(const std::string &value, Options &options)
{
    unsigned long delay = 0;
    if (!parseUnsigned(value, 10, MaxDelay, delay))
        return false;
    options.delay = static_cast<int>(delay);
    return true;
}

// Looks for the exact name, without abbreviations; null when there is none. The table is static,
// so the returned pointer stays good after the call, and GivenOption relies on that.
const OptionRule *findRule(const std::string &name)
{
    static const std::string sides = "WxH, each 1 to " + std::to_string(MaxSide);
    static const OptionRule rules[] = {
        // name          value  mode it selects        where it applies     store
        { "--window",     false, SaverMode::Window,     Scope::AnyMode,      storeNothing, "" },
        { "--fullscreen", false, SaverMode::FullScreen, Scope::AnyMode,      storeNothing, "" },
        { "--root",       false, SaverMode::Root,       Scope::AnyMode,      storeNothing, "" },
        { "--window-id",  true,  SaverMode::HostWindow, Scope::AnyMode,      storeWindowId,
          "a decimal or 0x hex window id" },
        { "--snapshot",   true,  SaverMode::Snapshot,   Scope::AnyMode,      storeSnapshotPath, "a file name" },
        { "--help",       false, SaverMode::Help,       Scope::AnyMode,      storeNothing, "" },
        { "-h",           false, SaverMode::Help,       Scope::AnyMode,      storeNothing, "" },
        { "--geometry",   true,  std::nullopt,          Scope::WindowOnly,   storeSize, sides },
        { "--size",       true,  std::nullopt,          Scope::SnapshotOnly, storeSize, sides },
        { "--steps",      true,  std::nullopt,          Scope::SnapshotOnly, storeSteps,
          "1 to " + std::to_string(MaxSteps) },
        { "--delay",      true,  std::nullopt,          Scope::NotSnapshot,  storeDelay,
          "microseconds, 0 to " + std::to_string(MaxDelay) },
        // As in X hacks, the last of --fps and --no-fps wins.
        { "--fps",        false, std::nullopt,          Scope::NotSnapshot,  storeFpsOn, "" },
        { "--no-fps",     false, std::nullopt,          Scope::NotSnapshot,  storeFpsOff, "" },
        // Likewise the last of --wayland and --x11.
        { "--wayland",    false, std::nullopt,          Scope::NotSnapshot,  storeWayland, "" },
        { "--x11",        false, std::nullopt,          Scope::NotSnapshot,  storeX11, "" },
    };
    for (const OptionRule &rule : rules) {
        if (name == rule.name)
            return &rule;
    }
    return nullptr;
}

// An option as found on the command line. rule is never null, because parseOptions stops at an
// unknown name before it adds an entry.
struct GivenOption
{
    const OptionRule *rule;
    std::string value;  // empty for options without one
};

// The mode from the command line's mode options, then from XSCREENSAVER_WINDOW. Returns an error
// message, empty when the modes agree.
std::string chooseMode(const std::vector<GivenOption> &given, const char *xscreensaverWindow, Options &options)
{
    // options.mode starts as Window, so its value alone cannot tell a given --window from the
    // default. Without this flag a lone --root would be reported as a conflict with --window.
    bool modeGiven = false;
    for (const GivenOption &option : given) {
        if (!option.rule->selects)
            continue;
        SaverMode mode = *option.rule->selects;
        // XScreenSaver's settings program previews a hack by appending --window-id to its --root
        // line: the named window decides, in whichever order the two come.
        bool rootAndWindowId = (mode == SaverMode::Root && options.mode == SaverMode::HostWindow)
            || (mode == SaverMode::HostWindow && options.mode == SaverMode::Root);
        // Must come before the conflict test below, which would refuse the pair. A further --root
        // after "--root --window-id 5" lands here again and leaves HostWindow in place.
        if (modeGiven && rootAndWindowId) {
            options.mode = SaverMode::HostWindow;
            continue;
        }
        // Repeating the same mode is fine; "--window --root" is a conflict.
        if (modeGiven && mode != options.mode)
            return std::string("conflicting modes: ") + modeOption(options.mode) + " and " + modeOption(mode);
        options.mode = mode;
        modeGiven = true;
    }

    // XScreenSaver names its window in the environment and may also pass --root.
    bool hostEnv = xscreensaverWindow && *xscreensaverWindow;
    // With --window, --fullscreen or --snapshot the variable is not even parsed, so a bad value
    // does no harm there. With --window-id the mode is already HostWindow, and the id from the
    // command line is stored later by storeWindowId.
    if (hostEnv && (!modeGiven || options.mode == SaverMode::Root)) {
        if (!parseWindowId(xscreensaverWindow, options.windowId))
            return std::string("bad XSCREENSAVER_WINDOW value: '") + xscreensaverWindow + "'";
        options.mode = SaverMode::HostWindow;
    }
    return "";
}

// Empty when the option means something in the mode, else why not.
std::string scopeError(const OptionRule &rule, SaverMode mode)
{
    std::string name = rule.name;
    switch (rule.scope) {
    case Scope::AnyMode:
        break;
    case Scope::WindowOnly:
        // For instance, --geometry with --fullscreen gives "--geometry only applies to --window,
        // not --fullscreen".
        if (mode != SaverMode::Window)
            return name + " only applies to --window, not " + modeOption(mode);
        break;
    case Scope::SnapshotOnly:
        if (mode != SaverMode::Snapshot)
            return name + " only applies to --snapshot";
        break;
    case Scope::NotSnapshot:
        // A snapshot is one picture after a number of steps: it has no frame period and no frame rate.
        if (mode == SaverMode::Snapshot)
            return name + " does not apply to --snapshot";
        break;
    }
    return "";
}

} // namespace

// On an error the options in the result may be partly filled in, so a caller has to look at error
// before using them.
ParseResult parseOptions(const std::vector<std::string> &args, const char *xscreensaverWindow)
{
    ParseResult result;
    // Sets the error in the shared result and returns a copy of it, so that each failure is a
    // single return statement.
    auto fail = [&result](const std::string &message) {
        result.error = "orrery: " + message;
        return result;
    };

    // The words, each option with its value; nothing is checked against the mode yet.
    std::vector<GivenOption> given;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = normalised(args[i]);
        std::string value;
        bool hasInlineValue = false;
        size_t equals = name.find('=');
        // Only the first = splits, so "--snapshot=a=b.png" names the file "a=b.png". The flag is
        // kept apart from value because "--steps=" does have a value, an empty one, and must not
        // take the next word instead.
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasInlineValue = true;
        }
        const OptionRule *rule = findRule(name);
        if (!rule)
            return fail("unknown option: " + args[i]);
        if (!rule->takesValue && hasInlineValue)
            return fail(name + " takes no value: " + args[i]);
        if (rule->takesValue && !hasInlineValue) {
            if (i + 1 >= args.size())
                return fail(name + " needs a value");
            // The next word is taken whatever it looks like: "--snapshot --fps" names a file
            // "--fps". Advancing i keeps the loop from reading it again as an option.
            value = args[++i];
        }
        // Help returns before modes, scopes, values and the environment are checked. Only a fault
        // found in the words before it wins: "--bogus --help" is an error, "--help --bogus" shows
        // the help.
        if (rule->selects == SaverMode::Help) {
            result.options.mode = SaverMode::Help;
            return result;
        }
        given.push_back({ rule, value });
    }

    std::string modeError = chooseMode(given, xscreensaverWindow, result.options);
    if (!modeError.empty())
        return fail(modeError);

    // The values, in the order given, so that a later one wins; an empty value is a bad value.
    for (const GivenOption &option : given) {
        // Scope is checked before the value, so an option that does not fit the mode is reported
        // as such even when its value is bad too.
        std::string scope = scopeError(*option.rule, result.options.mode);
        if (!scope.empty())
            return fail(scope);
        if (!option.rule->store(option.value, result.options))
            return fail(std::string("bad ") + option.rule->name + " value: '" + option.value + "' (want "
                        + option.rule->wanted + ")");
    }
    // The root window and XScreenSaver's hosts are X11 windows.
    const SaverMode mode = result.options.mode;
    // This has to wait until the values are stored, since only then is the last of --wayland and
    // --x11 known: "--wayland --x11 --root" passes.
    if (result.options.backend == Backend::Wayland && (mode == SaverMode::Root || mode == SaverMode::HostWindow)) {
        auto namesWindow = [](const GivenOption &option) { return option.rule->selects == SaverMode::HostWindow; };
        // HostWindow without a --window-id among the given options can only have come from the
        // environment, so the message names the variable instead of an option the user never
        // typed.
        bool fromEnvironment = mode == SaverMode::HostWindow && std::none_of(given.begin(), given.end(), namesWindow);
        return fail(std::string("--wayland does not apply to ") + (fromEnvironment ? "XSCREENSAVER_WINDOW" : modeOption(mode))
                    + ", an X11 window");
    }
    return result;
}

// The defaults in this text are typed out, not taken from Options, so a change to the size, steps
// or delay there needs the same change here.
std::string usageText()
{
    return "Usage: orrery [MODE] [OPTIONS]\n"
           "Circles drift and push each other apart; white dots fly between them and orbit.\n"
           "The Debian package installs it as /usr/libexec/xscreensaver/orrery, where\n"
           "XScreenSaver looks for its hacks; that folder is not on PATH.\n"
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
           "  --delay MICROSECONDS frame period (default 10000); 0: each frame as soon as\n"
           "                       the last is drawn. A frame is two simulation steps and\n"
           "                       every tenth frame sends a dot on, so a longer period\n"
           "                       slows the animation and keeps the picture the same\n"
           "  --fps, --no-fps      show (or do not show, the default) the frame rate and\n"
           "                       the CPU load in the bottom-left corner; the last one\n"
           "                       given wins\n"
           "  --wayland, --x11     the windowing system of --window and --fullscreen: by\n"
           "                       default Wayland where WAYLAND_DISPLAY names a compositor\n"
           "                       that answers (a surface on every output), else X11\n"
           "                       (DISPLAY); the last one given wins. --root, --window-id\n"
           "                       and XSCREENSAVER_WINDOW are always X11\n"
           "\n"
           "In --window and --fullscreen a key, a mouse button, a touch (on Wayland),\n"
           "moving the pointer more than 4 pixels, closing the window, SIGTERM or SIGINT\n"
           "ends the saver; on Wayland --fullscreen also ends when another program takes\n"
           "the keyboard focus from it (a screen locker, a second saver). In --root and\n"
           "--window-id mode only SIGTERM or SIGINT does. Ended by a signal, the saver\n"
           "ends as killed by that signal.\n"
           "XSCREENSAVER_WINDOW (set by XScreenSaver) names the window to draw into when\n"
           "the command line gives no mode or only --root.\n"
           "Long options may also be written with one dash (-root), values also as\n"
           "--name=value.\n";
}
