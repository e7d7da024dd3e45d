#include "watcher.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

Watcher::Watcher(IdleSource &source, const QString &saver) : source(source), saver(saver)
{
    QObject::connect(&source, &IdleSource::idled, this, [this] {
        if (!this->saver.running())
            this->saver.start();
    });
    // One line, however many ways the loss shows before the loop ends. Queued, so that a loss
    // while the watch starts, before the loop runs, ends the loop too.
    QObject::connect(
        &source, &IdleSource::lost, this,
        [this](const QString &what) {
            if (ending)
                return;
            ending = true;
            std::fprintf(stderr, "orrery-watch: %s\n", qPrintable(what));
            QCoreApplication::exit(1);
        },
        Qt::QueuedConnection);
}

void Watcher::start(std::chrono::seconds idle)
{
    source.watch(idle);
}

std::chrono::seconds defaultIdleTime(std::optional<std::chrono::seconds> blankDelay)
{
    using std::chrono::seconds;
    if (!blankDelay)
        return seconds(240);
    return *blankDelay - std::min(seconds(60), *blankDelay / 2);
}
