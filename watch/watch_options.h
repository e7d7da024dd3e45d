#ifndef ORRERY_WATCH_WATCH_OPTIONS_H
#define ORRERY_WATCH_WATCH_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

// What orrery-watch's command line asks for.
enum class WatchAction {
    Watch,    // watch this session in the foreground
    Enable,   // start the watcher with every login (XDG autostart)
    Disable,  // no longer
    Help,
};

struct WatchOptions
{
    WatchAction action = WatchAction::Watch;
    std::optional<int> idleSeconds;  // --idle; else the default for the desktop
};

struct WatchParseResult
{
    WatchOptions options;
    std::string error;  // one line naming the bad argument; empty when the line was good
};

constexpr int MaxIdleSeconds = 86400;

// args excludes the program name.
WatchParseResult parseWatchOptions(const std::vector<std::string> &args);

std::string watchUsageText();

#endif
