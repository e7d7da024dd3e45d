# shellcheck shell=bash
# Sourced by scripts and tests that wait for a condition instead of sleeping a fixed time:
#   await SECONDS COMMAND...   runs COMMAND every 0.1 s until it succeeds; fails when the time is up.

await() {
    local deadline=$((${EPOCHREALTIME//[.,]/} + $1 * 1000000)); shift
    until "$@"; do
        [[ ${EPOCHREALTIME//[.,]/} -lt $deadline ]] || return 1
        sleep 0.1
    done
}
