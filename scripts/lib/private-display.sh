# shellcheck shell=bash
# Sourced by scripts and tests that need an X server of their own:
#   private_display_start DIR [--server PROGRAM] SERVER-OPTIONS...
# starts scripts/private-xvfb with SERVER-OPTIONS (e.g. -screen 0 1280x800x24 -nolisten tcp) in
# the background, its output in DIR/xvfb.log, and waits until it takes clients. Then DISPLAY is
# exported and display_pid is the server's PID, for the caller to end. When the server does not
# come up within 60 s it ends it, prints the log on stderr and fails. DIR is the caller's own
# folder (from mktemp -d, say); the number comes through a pipe made there.

private_display_helper=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../private-xvfb

private_display_start() {
    local dir=$1 number=""
    shift
    display_pid=""
    rm -f "$dir/display"
    mkfifo -m 600 "$dir/display" || return 1
    # The server writes its number once it takes clients; the pipe ends without it if it fails.
    "$private_display_helper" "$@" -displayfd 3 3>"$dir/display" </dev/null >"$dir/xvfb.log" 2>&1 &
    display_pid=$!
    read -r -t 60 number <"$dir/display" || true
    rm -f "$dir/display"
    if [[ ! $number =~ ^[0-9]+$ ]]; then
        kill "$display_pid" 2>/dev/null || true
        wait "$display_pid" 2>/dev/null || true
        display_pid=""
        echo "the X server did not come up (it ended, or took over 60 s); it printed: $(cat "$dir/xvfb.log")" >&2
        return 1
    fi
    export DISPLAY=:$number
}
