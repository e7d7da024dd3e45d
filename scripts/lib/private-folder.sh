# shellcheck shell=bash
# Sourced by scripts and tests that keep locks: private_folder prints a folder that no other user
# can write, so nobody can plant a link or a file in it, and makes it when it is missing:
# /run/orrery for root, $XDG_RUNTIME_DIR/orrery or else /tmp/orrery-UID for anyone else. When the
# name is taken by a link, another file, another owner or a mode that lets others write, it says
# so on stderr and fails instead of using it.

private_folder() {
    local uid dir owner mode
    uid=$(id -u)
    if ((uid == 0)); then
        dir=/run/orrery
    elif [[ -n ${XDG_RUNTIME_DIR:-} ]]; then
        dir=$XDG_RUNTIME_DIR/orrery
    else
        dir=/tmp/orrery-$uid
    fi
    # mkdir never follows a link: whatever is already in the folder's place stays and is checked.
    mkdir -m 0700 -- "$dir" 2>/dev/null || true
    if [[ -L $dir || ! -d $dir ]]; then
        echo "$dir is not a folder (a link or another file is in its place); remove it to go on" >&2
        return 1
    fi
    read -r owner mode < <(stat -c '%u %a' -- "$dir")
    if [[ $owner != "$uid" ]] || ((8#$mode & 8#022)); then
        echo "$dir belongs to user $owner with mode $mode, not to user $uid alone; remove it to go on" >&2
        return 1
    fi
    echo "$dir"
}

# private_lock_file PATH: makes PATH, a file in the private folder, when it is missing, without
# following a link and readable by its owner alone; fails when PATH is not a plain file.
private_lock_file() {
    [[ -e $1 || -L $1 ]] || (umask 077 && set -C && : >"$1") 2>/dev/null
    if [[ -L $1 || ! -f $1 ]]; then
        echo "$1 is not a plain file; remove it to go on" >&2
        return 1
    fi
}
