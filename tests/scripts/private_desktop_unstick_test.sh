#!/usr/bin/env bash
# private-desktop.sh's private_desktop_unstick, which kills a child of GNOME Shell stuck between
# fork and exec, kills such a child and no other: a stand-in shell forks one child that never
# execs, one that execs at once and one that execs after 2 s. The first must die of SIGKILL some
# 5 s on; once the shell is gone the watchdog ends, and the other two still run.
#   private_desktop_unstick_test.sh PRIVATE_DESKTOP_SH
set -u
source "$1"
folder=$(mktemp -d) || exit 1
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$folder"' EXIT
pids=()

fail() {
    echo "FAIL: $*"
    exit 1
}

# The shell prints its children's PIDs, then how the first one ended, and waits to be ended.
/usr/bin/python3 -c '
import os, time
children = []
for delay in (None, 0, 2):
    pid = os.fork()
    if pid == 0:
        if delay is None:
            time.sleep(120)
            os._exit(0)
        time.sleep(delay)
        os.execv("/bin/sleep", ["sleep", "120"])
    children.append(pid)
print(*children, flush=True)
_, status = os.waitpid(children[0], 0)
print("signal", os.WTERMSIG(status) if os.WIFSIGNALED(status) else "none", flush=True)
time.sleep(120)
' </dev/null >"$folder/shell.out" 2>&1 &
shell=$!
pids+=("$shell")
await 30 test -s "$folder/shell.out" || fail "the stand-in shell did not start: $(cat "$folder/shell.out")"
read -r stuck at_once later <"$folder/shell.out"
pids+=("$stuck" "$at_once" "$later")

start=${EPOCHREALTIME//[.,]/}
private_desktop_unstick "$shell" 2>"$folder/unstick.err" &
watchdog=$!
pids+=("$watchdog")

await 30 grep -q '^signal' "$folder/shell.out" || fail "the child that never execs still runs 30 s on"
after=$(((${EPOCHREALTIME//[.,]/} - start) / 100000))
[[ $(sed -n 2p "$folder/shell.out") == "signal 9" ]] ||
    fail "the child that never execs ended otherwise than by SIGKILL: $(sed -n 2p "$folder/shell.out")"
((after >= 50)) || fail "the child that never execs was killed after $((after / 10)).$((after % 10)) s, before 5 s"
grep -q "child $stuck was stuck before its exec" "$folder/unstick.err" ||
    fail "the watchdog did not say what it killed: $(cat "$folder/unstick.err")"

# The watchdog finishes the round it is in, then ends: all it will ever do is done.
kill "$shell"
await 10 eval '! kill -0 "$watchdog" 2>/dev/null' || fail "the watchdog still runs 10 s after the shell ended"
# A killed child stays a zombie of the shell's for a while, and a zombie has no program.
for child in "$at_once" "$later"; do
    [[ /proc/$child/exe -ef /bin/sleep ]] || fail "child $child, which execs, was killed too"
done
echo "passed: the stuck child died of SIGKILL after $((after / 10)).$((after % 10)) s, the two that exec run on"
