# shellcheck shell=bash
# Sourced by the stages of scripts/test, which says on each stage's line and on its summary what a
# stage did not run. A stage writes that, a line each, into the file $ORRERY_STAGE_NOTES (when it
# is set, as scripts/test sets it):
#   stage_skip REASON            says REASON, notes it and exits 77: the stage ran no tests
#   note_skipped_tests COMMAND...
#                                runs COMMAND (ctest, or what runs it) with its output shown as it
#                                comes, notes the tests ctest says it did not run, and returns
#                                COMMAND's status

stage_note() {
    [[ -z ${ORRERY_STAGE_NOTES:-} ]] || printf '%s\n' "$*" >>"$ORRERY_STAGE_NOTES"
}

stage_skip() {
    echo "${0##*/}: $1: skipped"
    stage_note "$1"
    exit 77
}

note_skipped_tests() {
    local out status skipped count errexit=""
    out=$(mktemp -d)
    [[ $- != *e* ]] || { errexit=1; set +e; }
    "$@" | tee "$out/output"
    status=${PIPESTATUS[0]}
    [[ -z $errexit ]] || set -e
    # ctest ends with "The following tests did not run:", then "\t 12 - NAME (Skipped)" lines.
    skipped=$(sed -n '/^The following tests did not run:$/,/^$/s/^[[:space:]]*[0-9]* - \(.*\) (\(Skipped\|Disabled\))$/\1/p' \
        "$out/output")
    rm -rf "$out"
    if [[ -n $skipped ]]; then
        count=$(wc -l <<<"$skipped")
        stage_note "$count tests did not run: $(paste -sd, <<<"$skipped" | sed 's/,/, /g')"
    fi
    return "$status"
}
