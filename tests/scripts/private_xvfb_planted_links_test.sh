#!/usr/bin/env bash
# Links and files that another user plants in /tmp do not steer scripts/private-xvfb:
#   private_xvfb_planted_links_test.sh PRIVATE_XVFB
# Every case runs in a mount and network namespace of its own with fresh /tmp and /run, so the
# machine's stay untouched and no display number is shared with the machine's servers. User 12345
# plants links, fifos and folders, pointing at files of root and of the helper's user; then the
# helper runs as root or as nobody. Nothing in /tmp or /run may change but the helper's own
# folder, which no other user may write; the display starts (and a second one beside it gets
# another number), or the helper refuses with a message naming the folder.
# Needs root and a kernel that allows mount namespaces; exits 77 (skipped) without.
set -u
helper=$(readlink -f "$1")

if [[ ${2:-} != --inside ]]; then
    if [[ $(id -u) -ne 0 ]]; then
        echo "needs root to make mount namespaces and to plant files as another user: skipped"
        exit 77
    fi
    for tool in unshare setpriv Xvfb xdpyinfo timeout; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps installs it)"; exit 1; }
    done
    unshare -mn --propagation private true 2>/dev/null || { echo "no mount namespaces here: skipped"; exit 77; }
    exec unshare -mn --propagation private "$0" "$helper" --inside
fi

other=12345   # plants
user=65534    # nobody: the helper's user in the cases that do not run it as root
work=/run/test
copy=$work/scripts/private-xvfb
failures=0

as_other() { setpriv --reuid=$other --regid=$other --clear-groups "$@"; }
as_user() { setpriv --reuid=$user --regid=$user --clear-groups "$@"; }

# The helper and its library, copied where user nobody can run them, before /run is hidden.
mount -t tmpfs -o mode=755 tmpfs /run || exit 1
mkdir -m 755 "$work" "$work/scripts" && cp "$helper" "$copy" || exit 1
if [[ -d $(dirname "$helper")/lib ]]; then
    cp -r "$(dirname "$helper")/lib" "$work/scripts/" || exit 1
fi
chmod -R a+rX "$work/scripts"

# fresh: an empty /tmp (with the X socket folder, as a booted machine has), /run holding only the
# test's own folder, and files of root and of the user that planted links point at.
fresh() {
    mount -t tmpfs -o mode=1777 tmpfs /tmp || exit 1
    mkdir -m 1777 /tmp/.X11-unix
    find /run -mindepth 1 -maxdepth 1 ! -path $work -exec rm -rf {} +
    rm -rf "$work/out" && mkdir -m 700 "$work/out"
    mkdir -m 755 /run/keep /run/keep/dir /run/keep/user-dir
    echo "root's file" >/run/keep/file
    chown $user:$user /run/keep/user-dir
}

# The cases' plantings, each done by the other user.
plant_folder_link() { as_other ln -s /run/keep/dir /tmp/orrery-displays; }
plant_dangling_lock_links() {
    as_other mkdir -m 1777 /tmp/orrery-displays
    for n in $(seq 100 109); do as_other ln -s /run/keep/new-$n /tmp/orrery-displays/$n.lock; done
}
plant_live_lock_links() {
    as_other mkdir -m 1777 /tmp/orrery-displays
    for n in $(seq 100 109); do as_other ln -s /run/keep/file /tmp/orrery-displays/$n.lock; done
}
# A fifo blocks whoever opens it to read; a socket link and a foreign lock file look like servers.
plant_x_files() {
    claimed=(100 101)
    as_other mkfifo -m 666 /tmp/.X100-lock
    as_other ln -s /run/keep/file /tmp/.X11-unix/X101
    as_other mkdir -m 1777 /tmp/orrery-displays
    for n in $(seq 100 109); do as_other sh -c "umask 0; : >/tmp/orrery-displays/$n.lock"; done
}
plant_user_folder_link() { as_other ln -s /run/keep/user-dir /tmp/orrery-$user; }
plant_user_folder_foreign() { as_other mkdir -m 1777 /tmp/orrery-$user; }
plant_user_folder_open() { as_user mkdir -m 777 /tmp/orrery-$user; }
plant_runtime_dir() { mkdir -m 755 /run/user && mkdir -m 700 /run/user/$user && chown $user:$user /run/user/$user; }
plant_nothing() { :; }

# snapshot OWN: every entry of /tmp and /run, but the test's own and OWN (the helper's folder).
snapshot() {
    find /tmp /run -xdev \( -path $work -o -path "$1" \) -prune -o \
        -type d -printf '%p %y %m %U\n' -o -printf '%p %y %m %U %s %T@ %l\n' | sort
}

# start_helper AS NAME [VAR=VALUE...]: the helper as root or the user, in the background; its
# number (empty if it ends without one within 30 s) goes to out/NAME.number, its PID to out/NAME.pid.
start_helper() {
    local as=$1 name=$2 fifo=$work/out/$2.fifo; shift 2
    local -a prefix=()
    [[ $as == root ]] || prefix=(setpriv "--reuid=$user" "--regid=$user" --clear-groups)
    mkfifo "$fifo"
    "${prefix[@]}" env -i PATH=/usr/bin:/bin HOME=/ "$@" "$copy" -displayfd 3 -screen 0 320x240x24 \
        -nolisten tcp 3>"$fifo" </dev/null >"$work/out/$name.log" 2>&1 &
    echo $! >"$work/out/$name.pid"
    local number=""
    read -r -t 30 number <"$fifo"
    echo "$number" >"$work/out/$name.number"
}

end_helper() {
    local pid
    pid=$(cat "$work/out/$1.pid")
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

# run_case NAME AS EXPECT OWN-OR-MESSAGE [VAR=VALUE...]
#   EXPECT starts: OWN is the helper's folder; two displays start on different numbers, neither
#                  of them a number a planted file claims, and the folder is private.
#   EXPECT refuses: the helper ends at once with status 1, no display and a message that contains
#                   the text given.
run_case() {
    local name=$1 as=$2 expect=$3 what=$4; shift 4
    (
        case=$name
        problem() { echo "FAIL ($case): $*"; exit 1; }
        local own=- claimed=() first second="" status n uid=0 open
        [[ $expect == starts ]] && own=$what
        fresh
        "plant_${name//-/_}"
        snapshot "$own" >"$work/out/before"
        start_helper "$as" first "$@"
        first=$(cat "$work/out/first.number")
        if [[ $expect == starts && -n $first ]]; then
            start_helper "$as" second "$@"
            second=$(cat "$work/out/second.number")
            xdpyinfo -display ":$first" >/dev/null 2>&1 || problem "no client can connect to :$first"
            end_helper second
        fi
        end_helper first
        status=$?
        snapshot "$own" >"$work/out/after"
        diff "$work/out/before" "$work/out/after" >"$work/out/diff" ||
            problem "files outside the helper's folder changed (< before, > after): $(cat "$work/out/diff")"
        if [[ $expect == refuses ]]; then
            [[ -z $first ]] || problem "the helper started display :$first instead of refusing"
            [[ $status -eq 1 ]] || problem "the helper did not end by itself with status 1 (status $status)"
            grep -qF -- "$what" "$work/out/first.log" ||
                problem "the helper's message does not name $what: $(cat "$work/out/first.log")"
            echo "passed ($case): refused"
            exit 0
        fi
        [[ -n $first ]] || problem "no display in 30 s: $(cat "$work/out/first.log")"
        [[ $second =~ ^[0-9]+$ && $second != "$first" ]] ||
            problem "a second display beside :$first got '$second': $(cat "$work/out/second.log")"
        for n in "${claimed[@]}"; do
            [[ $first != "$n" && $second != "$n" ]] || problem "a display took :$n, which planted files claim"
        done
        [[ -d $own && ! -L $own ]] || problem "the helper's folder $own is missing"
        [[ $as == root ]] || uid=$user
        open=$(find "$own" \( -perm /022 -o -type l -o ! -uid $uid \) -printf '%p %m %U\n')
        [[ -z $open ]] || problem "the helper's folder has entries others could change: $open"
        echo "passed ($case): :$first and :$second"
    ) || failures=$((failures + 1))
}

#        case                 as    expect   helper's folder, or what the refusal names
run_case folder-link          root  starts   /run/orrery
run_case dangling-lock-links  root  starts   /run/orrery
run_case live-lock-links      root  starts   /run/orrery
run_case x-files              root  starts   /run/orrery
run_case nothing              user  starts   /tmp/orrery-$user
run_case runtime-dir          user  starts   /run/user/$user/orrery XDG_RUNTIME_DIR=/run/user/$user
run_case user-folder-link     user  refuses  /tmp/orrery-$user
run_case user-folder-foreign  user  refuses  /tmp/orrery-$user
run_case user-folder-open     user  refuses  /tmp/orrery-$user

((failures == 0)) || { echo "$failures cases failed"; exit 1; }
echo "all cases passed"
