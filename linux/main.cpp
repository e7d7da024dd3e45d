// orrery: the saver for Wayland and X11. Picks the mode and the windowing system from the
// command line and the environment.
#include "backend_choice.h"
#include "options.h"
#include "snapshot.h"
#include "termination_signals.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = parseOptions(args, std::getenv("XSCREENSAVER_WINDOW"));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return 2;
    }
    const Options &options = parsed.options;
    switch (options.mode) {
    case SaverMode::Help:
        std::fputs(usageText().c_str(), stdout);
        return 0;
    case SaverMode::Snapshot:
        return runSnapshot(options.snapshotPath, options.steps, options.width, options.height);
    default: {
        int status = runOnChosenBackend(options);
        // A host's SIGTERM or SIGINT ends the process as that signal, now that the saver is gone.
        TerminationSignals::raiseReceived();
        return status;
    }
    }
}
