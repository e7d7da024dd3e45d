# shellcheck shell=bash
# Sourced by the helpers that start a private compositor or desktop:
#   runtime_folder_pids DIR   the PIDs of the live processes whose XDG_RUNTIME_DIR is DIR: all
#                             that the helper's user started there, those that a client started
#                             and the helper never knew of included
runtime_folder_pids() {
    grep -lzxF "XDG_RUNTIME_DIR=$1" /proc/[0-9]*/environ 2>/dev/null | sed 's|^/proc/||; s|/environ$||'
}
