#include "watcher.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

Watcher::Watcher(IdleSource &source, ScreenLock *lock, const QString &saver) : source(source), lock(lock), saver(saver)
{
    QObject::connect(&source, &IdleSource::idled, this, [this] {
        if (!this->saver.running() && !(this->lock && this->lock->locked()))
            this->saver.start();
    });
    if (lock)
        QObject::connect(lock, &ScreenLock::unlocked, this, [this] { this->source.restart(); });
    // One line for a lock, however many idle periods pass behind it.
    QObject::connect(&this->saver, &SaverProcess::ended, this, [this](bool behindLock) {
        if (behindLock && !foundLocked)
            std::fprintf(stderr, "orrery-watch: the saver got no keyboard, so a screen lock holds the session;"
                                 " no saver until input and the idle time again\n");
        foundLocked = behindLock;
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
