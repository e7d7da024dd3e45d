# shellcheck shell=bash
# Sourced by the tests that run the installed package under a desktop's own screen saver, as a
# user's desktop does. In order, a test calls:
#   need_root "$@"          runs the test again with sudo when it is not root; exits 77 (skipped)
#                           when neither works
#   host_test_start DEB BUILT_ORRERY TOOL...
#                           the tools there, the package newer than the program; a folder $tmp,
#                           and the cleanup on exit
#   install_package DEB     installs it under the lock that lets one run own the package at a time;
#                           exits 77 (skipped) when an orrery package is installed already
#   add_user                a throw-away user ($user, $home): screen savers launch no hack as root
#   start_display           a private Xvfb, 1280x800, exported as DISPLAY
# then as_user runs commands as that user, await polls for a condition, hack_pid and shot look at
# what runs and what shows. Everything started goes in pids, and is ended by PID on exit with the
# user's processes; the user and the package go too.

host_test_here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")

fail() { echo "FAIL: $*"; exit 1; }

need_root() {
    if [[ $(id -u) -ne 0 ]]; then
        if sudo -n true 2>/dev/null; then
            exec sudo -n "$0" "$@"
        fi
        echo "needs root or sudo without a password to install the package and add a user: skipped"
        exit 77
    fi
}

host_test_start() {
    local deb=$1 built=$2 tool
    shift 2
    for tool in Xvfb import compare xdpyinfo setpriv useradd apt-get "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
    done
    [[ -f $deb ]] || fail "no package $deb: build it with cmake --build --preset linux --target package"
    [[ $deb -nt $built ]] || fail "$deb is older than $built: build the package target again"

    tmp=$(mktemp -d)
    chmod 755 "$tmp"
    pids=()
    user=""
    installed_here=false
    trap host_test_cleanup EXIT
    trap 'exit 1' TERM INT HUP  # stopped from outside, it still removes what it added
}

host_test_cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    if [[ -n $user ]]; then
        # Whatever the user still runs was started by this test.
        for pid in $(pgrep -u "$user"); do
            kill -KILL "$pid" 2>/dev/null
        done
        userdel -r "$user" 2>/dev/null
    fi
    if $installed_here; then
        apt-get -o DPkg::Lock::Timeout=60 -qq -y remove orrery >/dev/null 2>&1
    fi
    rm -rf "$tmp"
}

# await SECONDS COMMAND...: polls COMMAND every 0.1 s until it succeeds or the time is up.
source "$host_test_here/../../scripts/lib/await.sh"
source "$host_test_here/../../scripts/lib/picture-counts.sh"

# One suite run at a time on this machine may own the installed package. This wait (300 s), dpkg's
# lock waits (60 s each) and the waits of the run (under 250 s) fit in the TIMEOUT of each host
# test's ctest registration (660 s), so a run that waits in vain ends with its own message rather
# than as a ctest timeout.
install_package() {
    local deb=$1 lock
    source "$host_test_here/../../scripts/lib/private-folder.sh"
    lock=$(private_folder)/xscreensaver-host-test.lock || fail "no private folder for the package lock"
    private_lock_file "$lock" || fail "cannot make the package lock $lock"
    exec 8<"$lock"
    flock -w 300 8 || fail "another run has held the package lock $lock for 300 s"

    # This test's package would replace the user's own, and the user's version could not be put back.
    if dpkg-query -W -f='${Status}' orrery 2>/dev/null | grep -q 'install ok installed'; then
        echo "orrery $(dpkg-query -W -f='${Version}' orrery) is installed already; this test installs its own" \
             "package over it and could not put yours back. Remove it (apt remove orrery) to run this test: skipped"
        exit 77
    fi
    installed_here=true
    apt-get -o DPkg::Lock::Timeout=60 -qq -y --no-install-recommends install "$(readlink -f "$deb")" \
        >"$tmp/install.log" 2>&1 || fail "cannot install the package: $(cat "$tmp/install.log")"
}

add_user() {
    user=orrery-test-$$-$RANDOM
    useradd -m -s /bin/sh "$user" || fail "cannot add user $user"
    home=$(getent passwd "$user" | cut -d: -f6)
}

# as_user COMMAND...: runs COMMAND as the test user, in its own home, in this process.
as_user() {
    setpriv --reuid="$user" --regid="$user" --init-groups --reset-env -- \
        env DISPLAY="$DISPLAY" HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin "$@"
}

# start_display: a private Xvfb on a display number no other test's server holds; sets DISPLAY.
start_display() {
    source "$host_test_here/../../scripts/lib/private-display.sh"
    private_display_start "$tmp" -screen 0 1280x800x24 -nolisten tcp || fail "Xvfb did not start"
    pids+=("$display_pid")
    await 30 xdpyinfo >/dev/null 2>&1 || fail "no client can connect to $DISPLAY"
}

# The running orrery of the test user; an ended one its parent has not reaped yet does not count.
hack_pid() { ps -u "$user" -o pid=,stat=,comm= | awk '$3 == "orrery" && $2 !~ /^Z/ { print $1; f = 1 } END { exit !f }'; }
no_hack() { ! hack_pid >/dev/null; }

# command_line PID: the process's arguments, as it was started, separated by spaces.
command_line() { tr '\0' ' ' <"/proc/$1/cmdline" | sed 's/ $//'; }

# shot NAME [WINDOW]: the root window (or WINDOW) as $tmp/NAME.png. Prints the share of near-black
# pixels and the number of near-white ones.
shot() {
    import -window "${2:-root}" "$tmp/$1.png" 2>/dev/null || return 1
    picture_counts "$tmp/$1.png"
}

# picture_shown: the screen shows white circles and dots on black (a saver's first frames may
# still be black), in $tmp/first.png; its counts are in $tmp/first.counts.
picture_shown() {
    local black white
    read -r black white < <(shot first) || return 1
    echo "$black $white" >"$tmp/first.counts"
    awk -v black="$black" -v white="$white" 'BEGIN { exit !(black > 0.8 && white > 500) }'
}

# picture_moved: the screen now differs from $tmp/first.png in over 100 pixels; the count is in
# $changed.
picture_moved() {
    import -window root "$tmp/second.png" || fail "cannot take the second screenshot"
    changed=$(compare -metric AE "$tmp/first.png" "$tmp/second.png" null: 2>&1)
    [[ $changed =~ ^[0-9]+$ && $changed -gt 100 ]]
}
