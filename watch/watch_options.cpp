/*
 * Turns the arguments into an action and an optional idle time, or into one error line. The loop
 * goes from left to right and stops at the first bad argument; the check that needs the whole line
 * comes after it. Options read before an error stay in the result, so error has to be looked at
 * first.
 */
#include "watch_options.h"

#include <cstdlib>

namespace {

// Digits alone pass, so a sign, a space or a fraction is refused, and the limit of five characters
// keeps atoi within int. "99999" gets through to the range check and fails there, while "000060"
// is already too long. seconds may have been written even when this returns false.
bool parseSeconds(const std::string &text, int &seconds)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    seconds = std::atoi(text.c_str());
    return seconds >= 1 && seconds <= MaxIdleSeconds;
}

} // namespace

WatchParseResult parseWatchOptions(const std::vector<std::string> &args)
{
    WatchParseResult result;
    WatchOptions &options = result.options;
    auto fail = [&result](const std::string &message) {
        result.error = "orrery-watch: " + message;
        return result;
    };
    bool actionGiven = false;
    // Repeating the same action is fine, a different one is not: "--enable --enable" passes,
    // "--enable --disable" returns false. actionGiven lets the first one replace the default
    // Watch.
    auto setAction = [&](WatchAction action) {
        if (actionGiven && options.action != action)
            return false;
        options.action = action;
        actionGiven = true;
        return true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        // Splits at the first '=': "--idle=60" gives "--idle" and "60". inlineValue keeps
        // "--idle=" apart from a bare "--idle", so its empty value is refused instead of the next
        // argument being taken.
        if (name.rfind("--", 0) == 0 && name.find('=') != std::string::npos) {
            value = name.substr(name.find('=') + 1);
            name = name.substr(0, name.find('='));
            inlineValue = true;
        }
        // Help ends the parse at once: arguments after it are not looked at, but an error before
        // it has already been returned.
        if (name == "--help" || name == "-h") {
            options.action = WatchAction::Help;
            return result;
        }
        if (name == "--idle") {
            if (!inlineValue) {
                if (i + 1 >= args.size())
                    return fail("--idle needs a value");
                // The next argument is taken whatever it looks like, so "--idle --enable"
                // complains of the bad value '--enable'.
                value = args[++i];
            }
            int seconds = 0;
            if (!parseSeconds(value, seconds))
                return fail("bad --idle value: '" + value + "' (want seconds, 1 to " + std::to_string(MaxIdleSeconds) + ")");
            // When --idle is repeated, the last value holds.
            options.idleSeconds = seconds;
            continue;
        }
        const bool enable = name == "--enable", disable = name == "--disable";
        if (!enable && !disable)
            return fail("unknown option: " + args[i]);
        if (inlineValue)
            return fail(name + " takes no value: " + args[i]);
        if (!setAction(enable ? WatchAction::Enable : WatchAction::Disable))
            return fail("--enable and --disable cannot be given together");
    }
    // Checked after the loop so that the two options are caught in either order.
    if (options.action == WatchAction::Disable && options.idleSeconds)
        return fail("--idle does not apply to --disable");
    return result;
}

std::string watchUsageText()
{
    // The limit 86400 and the default 240 are written out here, so they must be changed together
    // with MaxIdleSeconds and defaultIdleTime().
    return "Usage: orrery-watch [--idle SECONDS]\n"
           "       orrery-watch --enable [--idle SECONDS]\n"
           "       orrery-watch --disable\n"
           "Starts the Orrery screen saver full screen once the session has had no input\n"
           "for a while, waits until input ends it, and watches again. It learns the idle\n"
           "time from GNOME (org.gnome.Mutter.IdleMonitor) or from the Wayland compositor\n"
           "(ext_idle_notifier_v1, else org_kde_kwin_idle), which hold it back while a\n"
           "program (a video, a call) inhibits idleness. One watcher runs per session.\n"
           "\n"
           "  --idle SECONDS  the idle time before the saver starts, 1 to 86400. By default\n"
           "                  a minute before GNOME blanks the screen (Settings, Power,\n"
           "                  Screen Blank; half of it when that is under two minutes), and\n"
           "                  240 elsewhere, a minute before Plasma's default screen lock\n"
           "  --enable        start the watcher (with that --idle) at every login, through\n"
           "                  the XDG autostart entry ~/.config/autostart/orrery-watch.desktop\n"
           "  --disable       remove that entry; a watcher running now goes on until logout\n"
           "  --help          show this text\n"
           "\n"
           "The saver it starts is the one installed beside it,\n"
           "/usr/libexec/xscreensaver/orrery for /usr/bin/orrery-watch.\n";
}
