/*
 * Turns the watcher's start at login on and off by writing or removing one desktop file in the
 * user's configuration folder. Turning it on reads the shipped entry, puts this watcher's path and
 * the idle time into its command lines, makes missing folders and saves the result over the user's
 * entry. No state is kept between calls: the idle time lives in the entry itself, so it is read
 * before the entry is overwritten.
 */
#include "autostart_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart/orrery-watch.desktop";
}

// An argument of Exec, quoted the way desktop entries quote one, where it needs quoting.
QString execArgument(const QString &word)
{
    static const QString plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._+-";
    if (std::all_of(word.begin(), word.end(), [](QChar c) { return plain.contains(c); }))
        return word;
    // Two layers of escaping, the quoting first: /opt/a $b becomes /opt/a \$b in the loop, then
    // /opt/a \\$b once its backslash is doubled. A backslash in the word itself ends up as four.
    QString quoted;
    for (QChar c : word) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    // Exec is itself a string value, whose backslashes are escaped once more; % starts a field code.
    quoted.replace("\\", "\\\\").replace("%", "%%");
    return '"' + quoted + '"';
}

// For TryExec, a plain string value: backslashes are escaped, but there are no quotes and no
// doubled %.
QString stringValue(QString text)
{
    return text.replace("\\", "\\\\");
}

void complain(const QString &line)
{
    std::fprintf(stderr, "orrery-watch: %s\n", qPrintable(line));
}

// Makes the folder and those above it that are missing; else the reason, naming the folder that
// could not be made (QDir::mkpath tells no reason).
QString makeFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return QString();
    // Parents first: with ~/.config missing, the recursion stops at the home folder, then makes
    // .config and autostart on the way back. The root is its own parent, which ends the climb.
    const QString parent = QFileInfo(folder).path();
    if (parent != folder) {
        const QString fault = makeFolder(parent);
        if (!fault.isEmpty())
            return fault;
    }
    // EEXIST is no fault: another program may make the folder between the check above and this
    // call.
    if (mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return "cannot make " + folder + ": " + std::strerror(errno);
    return QString();
}

// The idle time of the entry there is already, from its Exec line's --idle.
std::optional<int> idleOfEntry(const QString &path)
{
    QFile entry(path);
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    for (const QString &line : QString::fromUtf8(entry.readAll()).split('\n')) {
        if (!line.startsWith("Exec="))
            continue;
        // A quoted path with spaces falls into several words here, but --idle and its number still
        // stand as words of their own. A missing, non-numeric or non-positive number sends the
        // search on to the next Exec line.
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        const int at = words.indexOf("--idle");
        bool number = false;
        const int seconds = at >= 0 && at + 1 < words.size() ? words[at + 1].toInt(&number) : 0;
        if (number && seconds > 0)
            return seconds;
    }
    return std::nullopt;
}

} // namespace

int AutostartEntry::enable(const QString &watcher, std::optional<int> idleSeconds)
{
    // Worked out from the path's text alone: /usr/bin/orrery-watch gives
    // /usr/share/orrery/orrery-watch.desktop.
    const QString shipped = QDir::cleanPath(QFileInfo(watcher).path() + "/../share/orrery/orrery-watch.desktop");
    QFile source(shipped);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        complain("cannot read the autostart entry installed beside the watcher, " + shipped + ": " + source.errorString());
        return 1;
    }
    const QString path = entryPath();
    // Turned on again without --idle: the time it had stays.
    if (!idleSeconds)
        idleSeconds = idleOfEntry(path);
    QString exec = execArgument(watcher);
    if (idleSeconds)
        exec += " --idle " + QString::number(*idleSeconds);
    QStringList lines = QString::fromUtf8(source.readAll()).split('\n');
    for (QString &line : lines) {
        if (line.startsWith("Exec="))
            line = "Exec=" + exec;
        else if (line.startsWith("TryExec="))
            line = "TryExec=" + stringValue(watcher);
    }

    const QString folderFault = makeFolder(QFileInfo(path).path());
    if (!folderFault.isEmpty()) {
        complain(folderFault);
        return 1;
    }
    // QSaveFile writes a temporary file and puts it in place at commit, so a failed write leaves
    // the old entry as it was.
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly | QIODevice::Text) || entry.write(lines.join('\n').toUtf8()) < 0 ||
        !entry.commit()) {
        complain("cannot write " + path + ": " + entry.errorString());
        return 1;
    }
    const QString after = idleSeconds ? QString("after %1 s without input").arg(*idleSeconds)
                                      : QString("after the desktop's default idle time (orrery-watch --help)");
    std::printf("orrery-watch: on from your next login, starting the saver %s (%s)\n", qPrintable(after),
                qPrintable(path));
    return 0;
}

int AutostartEntry::disable()
{
    const QString path = entryPath();
    QFile entry(path);
    // No entry is already the wanted state, so it counts as success.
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
