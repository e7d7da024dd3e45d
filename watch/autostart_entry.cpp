/*
 * Turns the watcher's start at login on and off by writing or removing one desktop entry in the
 * user's configuration directory. Turning it on copies the entry shipped beside the watcher,
 * replacing its command lines with the path and idle time given. Both directions work out the same
 * target path, so what one writes the other finds. Faults go to stderr with exit code 1, while
 * success goes to stdout with 0.
 */
#include "autostart_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace {

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart/orrery-watch.desktop";
}

// An argument of Exec, quoted the way desktop entries quote one, where it needs quoting.
QString execArgument(const QString &word)
{
    // A word made of these characters alone is returned bare. A space, as in "/opt/my
    // apps/orrery-watch", is enough to have the whole word quoted.
    static const QString plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._+-";
    if (std::all_of(word.begin(), word.end(), [](QChar c) { return plain.contains(c); }))
        return word;
    QString quoted;
    for (QChar c : word) {
        // First of two rounds of escaping. A $ becomes \$ here and \\$ once the backslashes are
        // doubled below; a single backslash ends up as four.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    // Exec is itself a string value, whose backslashes are escaped once more; % starts a field code.
    quoted.replace("\\", "\\\\").replace("%", "%%");
    return '"' + quoted + '"';
}

QString stringValue(QString text)
{
    // The text was taken by value, so replacing in place leaves the caller's string alone.
    return text.replace("\\", "\\\\");
}

void complain(const QString &line)
{
    std::fprintf(stderr, "orrery-watch: %s\n", qPrintable(line));
}

} // namespace

int AutostartEntry::enable(const QString &watcher, std::optional<int> idleSeconds)
{
    // For example, /usr/bin/orrery-watch leads to /usr/share/orrery/orrery-watch.desktop.
    const QString shipped = QDir::cleanPath(QFileInfo(watcher).path() + "/../share/orrery/orrery-watch.desktop");
    QFile source(shipped);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        complain("cannot read the autostart entry installed beside the watcher, " + shipped + ": " + source.errorString());
        return 1;
    }
    QString exec = execArgument(watcher);
    if (idleSeconds)
        exec += " --idle " + QString::number(*idleSeconds);
    QStringList lines = QString::fromUtf8(source.readAll()).split('\n');
    // Other lines pass through unchanged. An entry without one of these keys does not gain it.
    for (QString &line : lines) {
        if (line.startsWith("Exec="))
            line = "Exec=" + exec;
        else if (line.startsWith("TryExec="))
            line = "TryExec=" + stringValue(watcher);
    }

    const QString path = entryPath();
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile entry(path);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure before
    // then leaves an earlier entry as it was.
    if (!entry.open(QIODevice::WriteOnly | QIODevice::Text) || entry.write(lines.join('\n').toUtf8()) < 0 ||
        !entry.commit()) {
        complain("cannot write " + path + ": " + entry.errorString());
        return 1;
    }
    std::printf("orrery-watch: on from your next login (%s)\n", qPrintable(path));
    return 0;
}

int AutostartEntry::disable()
{
    const QString path = entryPath();
    QFile entry(path);
    // Being off already counts as success, so disabling twice is harmless.
    if (!entry.exists()) {
        std::printf("orrery-watch: was not on (no %s)\n", qPrintable(path));
        return 0;
    }
    if (!entry.remove()) {
        complain("cannot remove " + path + ": " + entry.errorString());
        return 1;
    }
    std::printf("orrery-watch: off from your next login (removed %s)\n", qPrintable(path));
    return 0;
}
