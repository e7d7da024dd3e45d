# shellcheck shell=bash
# Sourced by the watcher's tests under a desktop of their own (GNOME Shell, KWin, sway), once the
# test has set folder, the desktop's runtime folder:
#   watch_install WATCH SAVER ENTRY   lays out the watcher, the saver and the autostart entry in
#                                     $folder/prefix as the package does (bin/, libexec/xscreensaver/,
#                                     share/orrery/), for the desktop's user to run; sets prefix and
#                                     saver_program
#   saver_pids                        the PIDs of the running processes of $saver_program
#   saver_running                     whether one runs
#   watch_lines                       what the watcher printed after its start-up line
# fail prints one line and exits 1.

fail() { echo "FAIL ($scenario): $*" >&2; exit 1; }

watch_install() {
    prefix=$folder/prefix
    install -D -m 755 "$1" "$prefix/bin/orrery-watch" &&
        install -D -m 755 "$2" "$prefix/libexec/xscreensaver/orrery" &&
        install -D -m 644 "$3" "$prefix/share/orrery/orrery-watch.desktop" || fail "cannot lay out $prefix"
    (($(id -u) == 0)) && chown -R nobody:nogroup "$prefix"
    saver_program=$prefix/libexec/xscreensaver/orrery
}

# One find for all processes: a zombie's exe link reads as nothing, so an ended saver its parent
# has not reaped yet does not count.
saver_pids() {
    find /proc/[0-9]*/exe -maxdepth 0 -lname "$saver_program" 2>/dev/null | sed 's|^/proc/||; s|/exe$||'
}
saver_running() { [[ -n $(saver_pids) ]]; }

# watch_lines FILE: the watcher's lines in FILE after the first, which says what it watches.
watch_lines() { tail -n +2 "$1"; }
