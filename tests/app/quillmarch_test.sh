#!/usr/bin/env bash
# The built program from the outside: exit statuses and lines for each case below, every run in
# a temporary folder of its own. Usage: quillmarch_test.sh PROGRAM CASE
set -uo pipefail
program=$1
case_name=$2
work=$(mktemp -d)
holder=
cleanup() {
    if [ -n "$holder" ]; then
        kill "$holder" 2>/dev/null
        wait "$holder" 2>/dev/null
    fi
    chmod -R u+w "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    echo "--- stdout:" >&2
    cat "$work/out" >&2
    echo "--- stderr:" >&2
    head -n 20 "$work/err" >&2
    failures=$((failures + 1))
}

# run STATUS ARGS...: runs the program (in $work/cwd) and checks its exit status.
run() {
    local want=$1
    shift
    (cd "$work/cwd" && "$program" "$@") >"$work/out" 2>"$work/err"
    local got=$?
    [ "$got" = "$want" ] || fail "quillmarch $*: exit status $got, expected $want"
}
# has STREAM PATTERN: the run's stdout (out) or stderr (err) has a line matching the pattern.
has() {
    grep -Eq -- "$2" "$work/$1" || fail "no line in std$1 matches '$2'"
}
lacks() {
    if grep -Eq -- "$2" "$work/$1"; then fail "a line in std$1 matches '$2'"; fi
}
level_lines() {
    grep -c '^Level ' "$work/out"
}
mkdir -p "$work/cwd"

case "$case_name" in
options)
    # args | status | the stream and a pattern it must show
    while IFS='|' read -r args status stream pattern; do
        [ -z "$args" ] && continue
        folder=$(mktemp -d -p "$work")
        # shellcheck disable=SC2086
        run "$status" $args --save "$folder/save.json"
        has "$stream" "$pattern"
        if [ "$status" != 0 ]; then
            lacks out '^Level '
            [ ! -e "$folder/save.json" ] || fail "$args: a refused command line made a save"
        fi
    done <<'TABLE'
--levels 0|0|out|^Played 0 levels: 0 won, 0 lost;
--levels -1|2|err|^usage: quillmarch
--levels 10001|2|err|^usage: quillmarch
--levels 10000x|2|err|^usage: quillmarch
--levels|2|err|bad argument near '--levels'
--fps 9 --levels 0|2|err|^usage: quillmarch
--fps 241 --levels 0|2|err|^usage: quillmarch
--fps 10 --levels 1|0|out|^Level 1: won in
--fps 240 --levels 1|0|out|^Level 1: won in
--seed -3 --levels 0|0|out|^Played 0 levels
--frobnicate|2|err|bad argument near '--frobnicate'
--quiet --verbose --levels 0|2|err|exclude each other
--help|0|out|^Exit status: 0 played and saved
TABLE
    # An option is never taken as the value of the one before it.
    for args in "--save --quiet" "--report --fresh" "--levels 1 --save --levels"; do
        # shellcheck disable=SC2086
        run 2 $args
        has err "^usage: quillmarch"
        [ -z "$(ls -A "$work/cwd")" ] || fail "quillmarch $args made $(ls -A "$work/cwd")"
    done
    ;;
fresh_then_continue)
    save="$work/save.json"
    run 0 --fresh --levels 2 --save "$save"
    has out '^Level 1: won in '
    has out '^Level 2: won in '
    has out '^Played 2 levels: 2 won, 0 lost; .*; next level 3$'
    run 0 --levels 1 --save "$save"
    has out '^Level 3: '
    has out 'next level 4$'
    run 0 --fresh --levels 1 --save "$save"
    has out '^Level 1: '
    grep -q '"Start 003"' "$work/analytics.jsonl" && fail "--fresh kept the old report"
    grep -q '"Start 001"' "$work/analytics.jsonl" || fail "the report lacks this run's level"
    ;;
temporary_folder)
    save="$work/a/b/save.json"
    run 0 --levels 1 --save "$save"
    [ "$(wc -l <"$work/out")" = 3 ] || fail "expected one level line and the summary"
    [ "$(level_lines)" = 1 ] || fail "expected one level line"
    [ ! -s "$work/err" ] || fail "standard error is not empty"
    has out "^Saved to $save; [0-9]+ analytics reports in $work/a/b/analytics.jsonl; log in $work/a/b/quillmarch.log$"
    for file in save.json analytics.jsonl quillmarch.log; do
        [ -s "$work/a/b/$file" ] || fail "no $file in the save folder"
    done
    grep -q '^Info: ' "$work/a/b/quillmarch.log" || fail "the log file lacks the info lines"
    run 0 --levels 1 --verbose --save "$save"
    has err '^Info: '
    run 0 --levels 1 --quiet --save "$work/quiet/save.json"
    [ ! -e "$work/quiet/quillmarch.log" ] || fail "--quiet kept a log file"
    ;;
cannot_save)
    # A folder at the path of the save.
    mkdir -p "$work/folder/save.json"
    run 3 --levels 1 --save "$work/folder/save.json"
    [ "$(level_lines)" = 0 ] || fail "levels were played"
    has err "^quillmarch: cannot save to $work/folder/save.json: .*; nothing was played\.$"
    ;;
read_only_save)
    # A write-protected save (as root too: the mode bits decide).
    save="$work/save.json"
    run 0 --fresh --levels 1 --save "$save"
    chmod 0444 "$save"
    before=$(cat "$save")
    for args in "--levels 1" "--fresh --levels 1"; do
        # shellcheck disable=SC2086
        run 3 $args --save "$save"
        [ "$(level_lines)" = 0 ] || fail "$args: levels were played"
        has err "^quillmarch: cannot save to $save: .*; nothing was played\.$"
        [ "$(cat "$save")" = "$before" ] || fail "$args: the read-only save changed"
    done
    ;;
held)
    # A game that holds the save; the log file is made once it holds it.
    save="$work/save.json"
    run 0 --fresh --levels 1 --save "$save"
    rm "$work/quillmarch.log"
    "$program" --levels 10000 --save "$save" >/dev/null 2>&1 &
    holder=$!
    for _ in $(seq 600); do
        [ -s "$work/quillmarch.log" ] && break
        sleep 0.05
    done
    [ -s "$work/quillmarch.log" ] || fail "the holding game did not start"
    for args in "--levels 1" "--fresh --levels 1"; do
        # shellcheck disable=SC2086
        run 3 $args --save "$save"
        [ "$(level_lines)" = 0 ] || fail "$args: levels were played"
        has err "^quillmarch: cannot save to $save: another process has it open for writing; nothing was played\.$"
        for file in save.json analytics.jsonl quillmarch.log; do
            [ -s "$work/$file" ] || fail "$args: the holder's $file is gone or empty"
        done
    done
    kill "$holder"
    wait "$holder" 2>/dev/null
    holder=
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
[ "$failures" = 0 ]
