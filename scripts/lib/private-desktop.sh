# shellcheck shell=bash
# Sourced by tests that need a desktop's compositor of their own, headless with no GPU, on a
# session bus and a system bus of its own, as nobody: GNOME Shell or KWin.
#   desktop_start KIND [WxH]      starts the buses and KIND (gnome-shell or kwin) with one
#                                 virtual monitor (1280x800 unless given) and waits until it
#                                 answers: GNOME's idle monitor, KWin's Wayland socket. KWin
#                                 offers fake input and screenshots to every client; beside GNOME
#                                 Shell runs private_desktop_unstick (below)
#   desktop_session NAME COMPONENT... starts gnome-session --builtin on the session bus with a
#                                 session NAME whose required components are COMPONENT...
#                                 (desktop files' names without .desktop), and autostart folder
#                                 $desktop_dir/.config/autostart. It opens its ICE socket in
#                                 /tmp/.ICE-unix, a folder of the whole machine, so it runs with
#                                 a /tmp of its own, in a mount namespace: root only
#   desktop_run COMMAND...        runs COMMAND as the desktop's user, with its environment
#   desktop_spawn NAME COMMAND... starts COMMAND in the background likewise, with its output in
#                                 $desktop_dir/NAME.out; its PID goes to the variable NAME
#   desktop_call ARGS...          gdbus call --session ARGS... as the desktop's user
#   desktop_shot FILE             a screenshot of the monitor, as PNG (gnome-screenshot on GNOME,
#                                 KWin's org.kde.KWin.ScreenShot2 there)
#   desktop_clients               the PIDs of what runs with the desktop's folder as XDG_RUNTIME_DIR
#   desktop_stop                  ends what the others started, by PID, and removes the folder
# With desktop_lockable=true before desktop_start the desktop can lock its screen, as after a
# login through GDM: logind (python3-dbusmock's, with the desktop's session "auto", whose
# XDG_SESSION_ID is exported) runs on the system bus, GNOME Shell has GDM's verifier
# (gdm_stand_in.py, which takes desktop_password), and KWin its screen locker.
#   desktop_logind METHOD         calls METHOD (Lock, Unlock) of logind's session
# The desktop's folder, desktop_dir (mktemp -d under /var/tmp, so that a private /tmp leaves it
# in sight; the user's alone), is its XDG_RUNTIME_DIR and HOME; WAYLAND_DISPLAY is exported as a
# full path; desktop_pid is the compositor's PID, desktop_bus_pid the session bus's.
# await (scripts/lib/await.sh) and picture_counts (picture-counts.sh) come with it.

private_desktop_here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
source "$private_desktop_here/await.sh"
source "$private_desktop_here/picture-counts.sh"
source "$private_desktop_here/runtime-folder.sh"
desktop_dir=""
desktop_kind=""
desktop_pids=()
desktop_lockable=${desktop_lockable:-false}
desktop_password=orreryunlock

private_desktop_as_user() {
    private_desktop_user=()
    (($(id -u) == 0)) && private_desktop_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    private_desktop_user+=(env -i PATH=/usr/bin:/bin HOME="$desktop_dir" XDG_RUNTIME_DIR="$desktop_dir"
        XDG_CONFIG_HOME="$desktop_dir/.config" XDG_SESSION_TYPE=wayland
        DBUS_SESSION_BUS_ADDRESS="unix:path=$desktop_dir/bus" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$desktop_dir/system_bus_socket"
        ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY=$WAYLAND_DISPLAY} ${LP_NUM_THREADS:+LP_NUM_THREADS=$LP_NUM_THREADS})
    $desktop_lockable && private_desktop_user+=(XDG_SESSION_ID=auto)
    [[ $desktop_kind == kwin ]] && private_desktop_user+=(XDG_CURRENT_DESKTOP=KDE KWIN_WAYLAND_NO_PERMISSION_CHECKS=1
        KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1)
    [[ $desktop_kind != kwin ]] && private_desktop_user+=(XDG_CURRENT_DESKTOP=GNOME)
}

desktop_run() {
    private_desktop_as_user
    "${private_desktop_user[@]}" "$@"
}

desktop_spawn() {
    local name=$1
    shift
    private_desktop_as_user
    "${private_desktop_user[@]}" "$@" >"$desktop_dir/$name.out" 2>&1 </dev/null &
    desktop_pids+=($!)
    printf -v "$name" '%s' "$!"
}

desktop_call() { desktop_run gdbus call --session "$@"; }

desktop_logind() {
    desktop_run gdbus call --system --dest org.freedesktop.login1 --object-path /org/freedesktop/login1/session/auto \
        --method "org.freedesktop.login1.Session.$1"
}

# private_desktop_logind: logind's mock on the system bus, with the session, and for GNOME Shell
# the GDM stand-in beside it.
private_desktop_logind() {
    local uid
    uid=$(id -u)
    ((uid == 0)) && uid=$(id -u nobody)
    desktop_spawn logind python3 -m dbusmock --system -t logind
    await 20 eval 'desktop_run gdbus introspect --system --dest org.freedesktop.login1 --object-path /org/freedesktop/login1 >/dev/null 2>&1' ||
        { echo "logind's mock did not come up: $(cat "$desktop_dir/logind.out")" >&2; return 1; }
    desktop_run gdbus call --system --dest org.freedesktop.login1 --object-path /org/freedesktop/login1 \
        --method org.freedesktop.DBus.Mock.AddSession auto seat0 "$uid" "$(id -un "$uid")" true >/dev/null || return 1
    [[ $desktop_kind == kwin ]] && return 0
    install -m 755 "$private_desktop_here/gdm_stand_in.py" "$desktop_dir/"
    desktop_spawn gdm python3 "$desktop_dir/gdm_stand_in.py" "$desktop_password" "$desktop_dir"
    await 20 grep -qx ready "$desktop_dir/gdm.out" || { echo "the GDM stand-in did not start: $(cat "$desktop_dir/gdm.out")" >&2; return 1; }
}

private_desktop_ready() {
    if [[ $desktop_kind == kwin ]]; then
        [[ -S $WAYLAND_DISPLAY ]] && desktop_run wayland-info >/dev/null 2>"$desktop_dir/ready.err"
    else
        desktop_call --timeout 5 --dest org.gnome.Mutter.IdleMonitor --object-path /org/gnome/Mutter/IdleMonitor/Core \
            --method org.gnome.Mutter.IdleMonitor.GetIdletime >/dev/null 2>"$desktop_dir/ready.err"
    fi
}

# GNOME Shell 43 starts ibus-daemon with g_spawn_async and a JavaScript child setup, which runs in
# the forked child and, now and then on a busy machine, deadlocks there on a lock that another of
# the shell's threads held at the fork; the shell's main loop then waits for that child for ever.
# A child that is still the shell after 5 s is such a one: killed, it lets the spawn return, as
# it returns here when ibus-daemon is missing. Runs until the shell ends.
private_desktop_unstick() {
    local shell=$1 child now
    local -A seen=()
    while kill -0 "$shell" 2>/dev/null; do
        now=${EPOCHREALTIME//[.,]/}
        for child in $(cat "/proc/$shell/task/$shell/children" 2>/dev/null); do
            if [[ ! /proc/$child/exe -ef /proc/$shell/exe ]]; then
                unset "seen[$child]"
            elif [[ -z ${seen[$child]:-} ]]; then
                seen[$child]=$now
            elif ((now - seen[$child] > 5000000)); then
                echo "GNOME Shell's child $child was stuck before its exec for 5 s: killed" >&2
                kill -KILL "$child" 2>/dev/null
                unset "seen[$child]"
            fi
        done
        sleep 0.5
    done
}

desktop_start() {
    local size=${2:-1280x800} compositor
    desktop_kind=$1
    desktop_dir=$(mktemp -d -p /var/tmp) || return 1
    (($(id -u) == 0)) && chown nobody:nogroup "$desktop_dir"
    chmod 700 "$desktop_dir"
    unset WAYLAND_DISPLAY
    # This machine has logind's seats, so GNOME Shell wants a system bus; a private one will do.
    desktop_spawn system_bus dbus-daemon --config-file=/usr/share/dbus-1/session.conf --nofork \
        --address="unix:path=$desktop_dir/system_bus_socket"
    desktop_spawn desktop_bus_pid dbus-daemon --session --nofork --address="unix:path=$desktop_dir/bus"
    await 20 test -S "$desktop_dir/bus" -a -S "$desktop_dir/system_bus_socket" || {
        echo "the buses did not come up: $(cat "$desktop_dir"/*bus*.out)" >&2
        return 1
    }
    if $desktop_lockable; then
        private_desktop_logind || return 1
    fi
    if [[ $desktop_kind == kwin ]]; then
        # /usr/bin/kwin_wayland carries a file capability that this machine's bounding set lacks;
        # a copy has none.
        compositor=$desktop_dir/kwin_wayland
        cp /usr/bin/kwin_wayland "$compositor"
        install -m 755 "$private_desktop_here/kwin_screenshot.py" "$desktop_dir/"
        desktop_spawn desktop_pid "$compositor" --virtual --width "${size%x*}" --height "${size#*x}" \
            --socket wayland-1 $($desktop_lockable || echo --no-lockscreen)
    else
        desktop_spawn desktop_pid "$desktop_kind" --headless --wayland --no-x11 --virtual-monitor "$size" \
            --wayland-display wayland-1
        private_desktop_unstick "$desktop_pid" &
        desktop_pids+=($!)
    fi
    export WAYLAND_DISPLAY=$desktop_dir/wayland-1
    if ! await 90 private_desktop_ready; then
        echo "$desktop_kind did not come up in 90 s (the last check said: $(cat "$desktop_dir/ready.err" 2>/dev/null));" \
             "it printed: $(tail -n 20 "$desktop_dir/desktop_pid.out")" >&2
        return 1
    fi
}

desktop_session() {
    local name=$1 component sessions autostart=$desktop_dir/.config/autostart
    shift
    sessions=$desktop_dir/.config/gnome-session/sessions
    mkdir -p "$sessions" "$autostart"
    {
        echo "[GNOME Session]"
        echo "Name=$name"
        printf 'RequiredComponents='
        printf '%s;' "$@"
        echo
    } >"$sessions/$name.session"
    for component in "$@"; do
        [[ -f $autostart/$component.desktop ]] || cp "/etc/xdg/autostart/$component.desktop" "$autostart/"
    done
    (($(id -u) == 0)) && chown -R nobody:nogroup "$desktop_dir/.config"
    private_desktop_as_user
    unshare --mount --propagation private sh -c 'mount -t tmpfs -o mode=1777 orrery-tmp /tmp && exec "$@"' sh \
        "${private_desktop_user[@]}" gnome-session --builtin --session="$name" --disable-acceleration-check \
        -a "$autostart" >"$desktop_dir/session.out" 2>&1 </dev/null &
    desktop_pids+=($!)
}

desktop_shot() {
    if [[ $desktop_kind == kwin ]]; then
        desktop_run python3 "$desktop_dir/kwin_screenshot.py" "$desktop_dir/shot.png" >/dev/null 2>&1 || return 1
    else
        desktop_run gnome-screenshot -f "$desktop_dir/shot.png" >/dev/null 2>&1 || return 1
    fi
    mv -f "$desktop_dir/shot.png" "$1"
}

desktop_clients() {
    [[ -z $desktop_dir ]] || runtime_folder_pids "$desktop_dir"
}

desktop_stop() {
    local pid i
    for pid in $(desktop_clients); do
        [[ " ${desktop_pids[*]} " == *" $pid "* ]] || kill "$pid" 2>/dev/null
    done
    for ((i = ${#desktop_pids[@]} - 1; i >= 0; --i)); do
        pid=${desktop_pids[i]}
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    for _ in $(seq 100); do
        [[ -z $(desktop_clients) ]] && break
        sleep 0.05
    done
    desktop_pids=()
    [[ -n $desktop_dir ]] && rm -rf "$desktop_dir"
    desktop_dir=""
}
