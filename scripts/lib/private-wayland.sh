# shellcheck shell=bash
# Sourced by scripts and tests that need a Wayland compositor of their own: sway on its headless
# backend, with no GPU (pixman), no input devices and no Xwayland.
#   wayland_start MODE...        starts sway with one output per MODE (1280x800, 1024x768@30Hz,
#                                or with more of sway's output settings: "2560x1600 scale 2")
#                                laid out left to right, and waits until it shows them all
#   wayland_points MODE          prints an output's size in the layout's coordinates, "W H": its
#                                pixels divided by its scale
#   wayland_start_nested         starts a second sway inside the first, on its Wayland backend,
#                                with two outputs that are windows of the first: closing one
#                                (wayland_msg_outer kill) removes that output, which the headless
#                                backend of sway 1.7 cannot do
#   wayland_start_weston WxH     starts weston 10 on its headless backend instead (pixman, one
#                                output), with its screenshooter allowed (--debug)
#   wayland_start_kwin WxH SCALE starts KWin instead, on its virtual backend: one output of WxH
#                                in the layout's coordinates at SCALE (2, or 1.5), so of WxH
#                                times SCALE pixels; KWin's own copy, since the installed program
#                                carries a file capability that a sandbox's bounding set may lack
#   wayland_run COMMAND...       runs COMMAND as the compositor's user, with its environment
#   wayland_msg ARGS...          swaymsg to the compositor (the nested one once it runs)
#   wayland_spawn NAME COMMAND... starts COMMAND in the background as the compositor's user, with
#                                its output in $wayland_dir/NAME.out; its PID goes to NAME
#   wayland_exec NAME COMMAND... starts COMMAND as the compositor's child (swaymsg exec, as swayidle
#                                does; under weston, which has no such command, as this shell's
#                                child); its PID goes to the variable NAME, its output to
#                                $wayland_dir/NAME.out and .err, and how it ended, once it has, to
#                                $wayland_dir/NAME.status ("exit N" or "signal N")
#   wayland_copy FILE            prints the path of a copy of FILE that the compositor's user can
#                                run: the build tree may lie where nobody else can read it
#   wayland_shot FILE [OUTPUT]   grim's screenshot of every output (or of OUTPUT), as PNG; under
#                                weston its screenshooter's of its output
#   wayland_keyboard             gives the seat a keyboard, which the headless backend lacks, and
#                                waits until the seat has it: a client started after that has
#                                one from its start, as on a desktop (the keyboard that wtype
#                                makes for a key goes again within milliseconds, before a client
#                                that is already running can take it)
#   wayland_type TEXT            types TEXT (wtype) on a keyboard of its own, which stays until
#                                wayland_stop, and returns at once: a client sees the keys within
#                                moments. Once the keyboard that typed last has gone, sway 1.10
#                                makes a new one the seat's keyboard before it has a keymap and
#                                sends the clients an empty keymap, on which swaylock aborts
#   wayland_picture OUTPUT       the output shows white circles and dots on black, and a second
#                                screenshot differs from the first: a picture being drawn now.
#                                What was seen is in $wayland_dir/OUTPUT.counts
#   wayland_clients              the PIDs of what runs with the compositor's folder as XDG_RUNTIME_DIR
#   wayland_stop                 ends what the others started, by PID, and removes the folder
# sway refuses to run as root: under root everything runs as nobody (or as the user that
# wayland_user names, in its own group, set before wayland_start), in a folder of its own from
# mktemp -d (wayland_dir, the compositor's XDG_RUNTIME_DIR), so no name in /tmp is fixed.
# WAYLAND_DISPLAY and SWAYSOCK are exported as full paths; wayland_pid is the compositor's PID.
# await (scripts/lib/await.sh) and picture_counts (picture-counts.sh) come with it.

private_wayland_here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
source "$private_wayland_here/await.sh"
source "$private_wayland_here/picture-counts.sh"
source "$private_wayland_here/runtime-folder.sh"
wayland_dir=""
wayland_user=${wayland_user:-nobody}
wayland_kind=""
wayland_pid=""
wayland_pids=()

private_wayland_group() { id -gn "$wayland_user"; }

# private_wayland_as_user: sets private_wayland_user to the command words that run a program as
# the compositor's user with the compositor's environment, and nothing else of the caller's.
private_wayland_as_user() {
    private_wayland_user=()
    (($(id -u) == 0)) && private_wayland_user=(setpriv --reuid="$wayland_user" --regid="$(private_wayland_group)" --clear-groups)
    private_wayland_user+=(env -i PATH=/usr/bin:/bin HOME="$wayland_dir" XDG_RUNTIME_DIR="$wayland_dir"
        ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY=$WAYLAND_DISPLAY} ${SWAYSOCK:+SWAYSOCK=$SWAYSOCK} ${LP_NUM_THREADS:+LP_NUM_THREADS=$LP_NUM_THREADS})
}

wayland_run() {
    private_wayland_as_user
    "${private_wayland_user[@]}" "$@"
}

wayland_msg() { wayland_run swaymsg "$@"; }


# private_wayland_ready SOCKET-NAME COUNT: the compositor's sockets are there and it shows COUNT
# active outputs.
private_wayland_ready() {
    local ipc
    [[ -S $wayland_dir/$1 ]] || return 1
    ipc=$(find "$wayland_dir" -maxdepth 1 -type s -name "sway-ipc.*.$wayland_pid.sock" | head -n1)
    [[ -n $ipc ]] || return 1
    SWAYSOCK=$ipc WAYLAND_DISPLAY=$wayland_dir/$1 wayland_run swaymsg -t get_outputs -r 2>/dev/null |
        python3 -c 'import json, sys; sys.exit(sum(o["active"] for o in json.load(sys.stdin)) != int(sys.argv[1]))' "$2" || return 1
    export SWAYSOCK=$ipc WAYLAND_DISPLAY=$wayland_dir/$1
}

# private_wayland_launch CONFIG SOCKET-NAME COUNT ENV...: starts sway with CONFIG and waits.
private_wayland_launch() {
    local config=$1 socket=$2 count=$3
    shift 3
    private_wayland_as_user
    # Started directly, not through a function, so that $! is sway's own PID.
    "${private_wayland_user[@]}" WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "$@" sway -c "$config" \
        >"$config.log" 2>&1 </dev/null &
    wayland_pid=$!
    wayland_pids+=("$wayland_pid")
    if ! await 60 private_wayland_ready "$socket" "$count"; then
        echo "sway did not come up with $count outputs in 60 s; it printed: $(cat "$config.log")" >&2
        return 1
    fi
}

# private_wayland_folder KIND: the compositor's folder, its user's alone.
private_wayland_folder() {
    wayland_kind=$1
    wayland_dir=$(mktemp -d) || return 1
    (($(id -u) == 0)) && chown "$wayland_user:$(private_wayland_group)" "$wayland_dir"
    chmod 700 "$wayland_dir"
    wayland_copy "$private_wayland_here/exit_status.py" >/dev/null
}

wayland_start() {
    local mode width x=0 index=0 config
    private_wayland_folder sway || return 1
    config=$wayland_dir/sway.conf
    {
        echo "xwayland disable"
        for mode in "$@"; do
            index=$((index + 1))
            echo "output HEADLESS-$index resolution $mode position $x 0"
            read -r width _ < <(wayland_points "$mode")
            x=$((x + width))
        done
    } >"$config"
    WAYLAND_DISPLAY="" SWAYSOCK="" private_wayland_launch "$config" wayland-1 $# \
        WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=$#
}

wayland_points() {
    local size=${1%% *} scale
    size=${size%@*}
    scale=$(sed -nE 's/.* scale ([0-9.]+).*/\1/p' <<<"$1")
    awk -v w="${size%x*}" -v h="${size#*x}" -v s="${scale:-1}" 'BEGIN { printf "%d %d\n", w / s, h / s }'
}

wayland_start_nested() {
    local config=$wayland_dir/nested.conf
    wayland_outer_display=$WAYLAND_DISPLAY wayland_outer_sock=$SWAYSOCK
    echo "xwayland disable" >"$config"
    # The second output comes after the start: a sway 1.10 started with two commits a frame to the
    # second before the outer sway configured its window, and the outer one disconnects it
    # ("xdg_surface has never been configured").
    private_wayland_launch "$config" wayland-2 1 WLR_BACKENDS=wayland WLR_WL_OUTPUTS=1 || return 1
    wayland_msg create_output >/dev/null || return 1
    if ! await 30 private_wayland_ready wayland-2 2; then
        echo "the nested sway shows no second output after create_output: $(cat "$config.log")" >&2
        return 1
    fi
}

wayland_start_weston() {
    private_wayland_folder weston || return 1
    private_wayland_as_user
    "${private_wayland_user[@]}" weston --backend=headless-backend.so --use-pixman --width="${1%x*}" \
        --height="${1#*x}" --socket=wayland-1 --idle-time=0 --debug >"$wayland_dir/weston.log" 2>&1 </dev/null &
    wayland_pid=$!
    wayland_pids+=("$wayland_pid")
    export WAYLAND_DISPLAY=$wayland_dir/wayland-1
    unset SWAYSOCK
    if ! await 60 eval '[[ -S $WAYLAND_DISPLAY ]] && wayland_run wayland-info >/dev/null 2>&1'; then
        echo "weston did not come up in 60 s; it printed: $(cat "$wayland_dir/weston.log")" >&2
        return 1
    fi
}

wayland_start_kwin() {
    private_wayland_folder kwin || return 1
    install -m 755 "$(command -v kwin_wayland)" "$wayland_dir/kwin_wayland" || return 1
    unset WAYLAND_DISPLAY SWAYSOCK
    # KWin 6 takes the scale from the output configuration it saved, and --scale only multiplies
    # the output's pixels: the configuration comes first. KWin 5 reads none and takes --scale.
    wayland_run sh -c 'mkdir -p "$HOME/.config" && cat >"$HOME/.config/kwinoutputconfig.json"' <<EOF || return 1
[{"name": "outputs", "data": [{"connectorName": "Virtual-0", "scale": $2}]},
 {"name": "setups", "data": [{"lidClosed": false, "outputs": [{"enabled": true, "outputIndex": 0,
                                                             "position": {"x": 0, "y": 0}, "priority": 0}]}]}]
EOF
    private_wayland_as_user
    "${private_wayland_user[@]}" dbus-run-session -- "$wayland_dir/kwin_wayland" --virtual --width "${1%x*}" \
        --height "${1#*x}" --scale "$2" --socket wayland-1 --no-lockscreen >"$wayland_dir/kwin.log" 2>&1 </dev/null &
    wayland_pid=$!
    wayland_pids+=("$wayland_pid")
    export WAYLAND_DISPLAY=$wayland_dir/wayland-1
    unset SWAYSOCK
    # A client that connects before KWin runs its loop waits for it.
    if ! await 60 test -S "$WAYLAND_DISPLAY"; then
        echo "KWin did not come up in 60 s; it printed: $(cat "$wayland_dir/kwin.log")" >&2
        return 1
    fi
}

wayland_msg_outer() { WAYLAND_DISPLAY=$wayland_outer_display SWAYSOCK=$wayland_outer_sock wayland_msg "$@"; }

wayland_exec() {
    local name=$1 command="" word pid=""
    shift
    for word in python3 "$wayland_dir/exit_status.py" "$wayland_dir/$name" "$@"; do
        command+=" $(printf '%q' "$word")"
    done
    rm -f "$wayland_dir/$name.status" "$wayland_dir/$name.pid"
    if [[ $wayland_kind == sway ]]; then
        wayland_msg exec "$command" >/dev/null || return 1
    else
        private_wayland_as_user
        "${private_wayland_user[@]}" sh -c "$command" </dev/null >/dev/null 2>&1 &
    fi
    await 20 test -s "$wayland_dir/$name.pid" || {
        echo "$name did not start in 20 s" >&2
        return 1
    }
    read -r pid <"$wayland_dir/$name.pid"
    wayland_pids+=("$pid")
    printf -v "$name" '%s' "$pid"
}

wayland_spawn() {
    local name=$1
    shift
    private_wayland_as_user
    "${private_wayland_user[@]}" "$@" >"$wayland_dir/$name.out" 2>&1 </dev/null &
    wayland_pids+=($!)
    printf -v "$name" '%s' "$!"
}

wayland_copy() {
    local copy
    copy=$wayland_dir/$(basename "$1")
    install -m 755 "$1" "$copy" && echo "$copy"
}

wayland_shot() {
    local file=$1 output=${2:-} shots
    if [[ $wayland_kind == weston ]]; then
        # The screenshooter writes into its working folder, under a name of the time.
        rm -f "$wayland_dir"/wayland-screenshot-*.png
        (cd "$wayland_dir" && wayland_run timeout 20 weston-screenshooter) || return 1
        shots=("$wayland_dir"/wayland-screenshot-*.png)
        mv -f "${shots[0]}" "$file"
    else
        wayland_run grim ${output:+-o "$output"} "$wayland_dir/shot.png" || return 1
        mv -f "$wayland_dir/shot.png" "$file"
    fi
}

# private_wayland_seat_has BITS: the seat's capabilities (1 pointer, 2 keyboard) include BITS.
private_wayland_seat_has() {
    local capabilities
    capabilities=$(wayland_msg -t get_seats -r | python3 -c 'import json, sys; print(json.load(sys.stdin)[0]["capabilities"])')
    (((capabilities & $1) == $1))
}

wayland_keyboard() {
    wayland_spawn keyboard wtype -s 86400000
    await 20 private_wayland_seat_has 2 || {
        echo "the seat has no keyboard: $(wayland_msg -t get_seats)" >&2
        return 1
    }
}

wayland_type() { wayland_spawn typist wtype "$1" -s 86400000; }

wayland_picture() {
    local black white changed first=$wayland_dir/$1-first.png second=$wayland_dir/$1-second.png
    wayland_shot "$first" "$1" || return 1
    read -r black white < <(picture_counts "$first")
    echo "black share $black, $white white pixels" >"$wayland_dir/$1.counts"
    awk -v black="$black" -v white="$white" 'BEGIN { exit !(black > 0.8 && white > 200) }' || return 1
    wayland_shot "$second" "$1" || return 1
    changed=$(compare -metric AE "$first" "$second" null: 2>&1)
    echo "black share $black, $white white pixels, $changed changed in the next screenshot" >"$wayland_dir/$1.counts"
    [[ $changed =~ ^[0-9]+$ && $changed -gt 20 ]]
}

# wayland_clients: the PIDs of the live processes that run in this compositor's folder (all that
# its user started here have it as XDG_RUNTIME_DIR), the compositors themselves too. A program
# that a client such as swayidle started is found here although this shell never knew its PID.
wayland_clients() {
    [[ -z $wayland_dir ]] || runtime_folder_pids "$wayland_dir"
}

wayland_stop() {
    local pid i
    # Whatever runs there and was not started by this shell, before what was: the compositors
    # come last, the nested one before the one it runs in.
    for pid in $(wayland_clients); do
        [[ " ${wayland_pids[*]} " == *" $pid "* ]] || { kill "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null; }
    done
    for ((i = ${#wayland_pids[@]} - 1; i >= 0; --i)); do
        pid=${wayland_pids[i]}
        kill "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    # Clients started through swaymsg exec are not this shell's children: wait until they are gone.
    for _ in $(seq 100); do
        [[ -z $(wayland_clients) ]] && break
        sleep 0.05
    done
    wayland_pids=()
    [[ -n $wayland_dir ]] && rm -rf "$wayland_dir"
    wayland_dir=""
}
