# shellcheck shell=bash
# Sourced by tests that need a GNOME session of their own: headless GNOME Shell (or mutter alone)
# on a virtual monitor, with no GPU, on a session bus and a system bus of its own, as nobody.
#   gnome_start [mutter] [WxH]    starts the buses and GNOME Shell (or plain mutter) with one
#                                 virtual monitor (1280x800 unless given), and waits until its
#                                 idle monitor answers
#   gnome_session NAME COMPONENT... starts gnome-session --builtin on the session bus with a
#                                 session NAME whose required components are COMPONENT...
#                                 (desktop files' names without .desktop), and autostart folder
#                                 $gnome_dir/.config/autostart. It opens its ICE socket in
#                                 /tmp/.ICE-unix, a folder of the whole machine, so it runs with
#                                 a /tmp of its own, in a mount namespace: root only
#   gnome_run COMMAND...          runs COMMAND as the session's user, with its environment
#   gnome_spawn NAME COMMAND...   starts COMMAND in the background likewise, with its output in
#                                 $gnome_dir/NAME.out; its PID goes to the variable NAME
#   gnome_call ARGS...            gdbus call --session ARGS... as the session's user
#   gnome_shot FILE               a screenshot of the monitor, as PNG (gnome-screenshot)
#   gnome_clients                 the PIDs of what runs with the session's folder as XDG_RUNTIME_DIR
#   gnome_stop                    ends what the others started, by PID, and removes the folder
# The session's folder, gnome_dir (mktemp -d under /var/tmp, so that a private /tmp leaves it in
# sight; the user's alone), is its XDG_RUNTIME_DIR and HOME;
# WAYLAND_DISPLAY is exported as a full path, DBUS_SESSION_BUS_ADDRESS as its bus.
# await (scripts/lib/await.sh) and picture_counts (picture-counts.sh) come with it.

private_gnome_here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
source "$private_gnome_here/await.sh"
source "$private_gnome_here/picture-counts.sh"
gnome_dir=""
gnome_pids=()

private_gnome_as_user() {
    private_gnome_user=()
    (($(id -u) == 0)) && private_gnome_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    private_gnome_user+=(env -i PATH=/usr/bin:/bin HOME="$gnome_dir" XDG_RUNTIME_DIR="$gnome_dir"
        XDG_CONFIG_HOME="$gnome_dir/.config" XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
        DBUS_SESSION_BUS_ADDRESS="unix:path=$gnome_dir/bus" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$gnome_dir/system_bus_socket"
        ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY=$WAYLAND_DISPLAY} ${LP_NUM_THREADS:+LP_NUM_THREADS=$LP_NUM_THREADS})
}

gnome_run() {
    private_gnome_as_user
    "${private_gnome_user[@]}" "$@"
}

gnome_spawn() {
    local name=$1
    shift
    private_gnome_as_user
    "${private_gnome_user[@]}" "$@" >"$gnome_dir/$name.out" 2>&1 </dev/null &
    gnome_pids+=($!)
    printf -v "$name" '%s' "$!"
}

gnome_call() { gnome_run gdbus call --session "$@"; }

private_gnome_idle_monitor() {
    gnome_call --dest org.gnome.Mutter.IdleMonitor --object-path /org/gnome/Mutter/IdleMonitor/Core \
        --method org.gnome.Mutter.IdleMonitor.GetIdletime >/dev/null 2>&1
}

gnome_start() {
    local compositor=gnome-shell size=1280x800 shell_pid
    [[ ${1:-} == mutter ]] && { compositor=mutter; shift; }
    [[ -n ${1:-} ]] && size=$1
    gnome_dir=$(mktemp -d -p /var/tmp) || return 1
    (($(id -u) == 0)) && chown nobody:nogroup "$gnome_dir"
    chmod 700 "$gnome_dir"
    unset WAYLAND_DISPLAY
    # This machine has logind's seats, so the shell wants a system bus; a private one will do.
    gnome_spawn system_bus dbus-daemon --config-file=/usr/share/dbus-1/session.conf --nofork \
        --address="unix:path=$gnome_dir/system_bus_socket"
    gnome_spawn session_bus dbus-daemon --session --nofork --address="unix:path=$gnome_dir/bus"
    await 20 test -S "$gnome_dir/bus" -a -S "$gnome_dir/system_bus_socket" || {
        echo "the buses did not come up: $(cat "$gnome_dir"/*_bus.out)" >&2
        return 1
    }
    gnome_spawn shell_pid "$compositor" --headless --wayland --no-x11 --virtual-monitor "$size" --wayland-display wayland-1
    gnome_shell_pid=$shell_pid
    export WAYLAND_DISPLAY=$gnome_dir/wayland-1
    if ! await 90 private_gnome_idle_monitor; then
        echo "$compositor did not come up in 90 s; it printed: $(tail -n 20 "$gnome_dir/shell_pid.out")" >&2
        return 1
    fi
}

gnome_session() {
    local name=$1 component sessions
    shift
    sessions=$gnome_dir/.config/gnome-session/sessions
    mkdir -p "$sessions" "$gnome_dir/.config/autostart"
    {
        echo "[GNOME Session]"
        echo "Name=$name"
        printf 'RequiredComponents='
        printf '%s;' "$@"
        echo
    } >"$sessions/$name.session"
    for component in "$@"; do
        [[ -f $gnome_dir/.config/autostart/$component.desktop ]] ||
            cp "/etc/xdg/autostart/$component.desktop" "$gnome_dir/.config/autostart/"
    done
    (($(id -u) == 0)) && chown -R nobody:nogroup "$gnome_dir/.config"
    private_gnome_as_user
    unshare --mount --propagation private sh -c 'mount -t tmpfs -o mode=1777 orrery-tmp /tmp && exec "$@"' sh \
        "${private_gnome_user[@]}" gnome-session --builtin --session="$name" --disable-acceleration-check \
        -a "$gnome_dir/.config/autostart" >"$gnome_dir/session.out" 2>&1 </dev/null &
    gnome_pids+=($!)
}

gnome_shot() {
    gnome_run gnome-screenshot -f "$gnome_dir/shot.png" >/dev/null 2>&1 || return 1
    mv -f "$gnome_dir/shot.png" "$1"
}

gnome_clients() {
    local environ
    [[ -n $gnome_dir ]] || return 0
    for environ in /proc/[0-9]*/environ; do
        tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "XDG_RUNTIME_DIR=$gnome_dir" && echo "${environ//[^0-9]/}"
    done
}

gnome_stop() {
    local pid i
    for pid in $(gnome_clients); do
        [[ " ${gnome_pids[*]} " == *" $pid "* ]] || kill "$pid" 2>/dev/null
    done
    for ((i = ${#gnome_pids[@]} - 1; i >= 0; --i)); do
        pid=${gnome_pids[i]}
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    for _ in $(seq 100); do
        [[ -z $(gnome_clients) ]] && break
        sleep 0.05
    done
    gnome_pids=()
    [[ -n $gnome_dir ]] && rm -rf "$gnome_dir"
    gnome_dir=""
}
