#!/usr/bin/env bash
# --version and --help answer without a display; without one (none set, or one that
# does not answer) the program says so in one line and exits 1; an unknown option is
# a usage error.
#   command-line-test.sh STANDALONE VERSION
set -euo pipefail

program="$1"
version="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the program with the given DISPLAY ("" for none); sets status, out and err.
run()
{
    local display="$1"
    shift
    status=0
    if [ -n "$display" ]; then
        out="$(env DISPLAY="$display" "$program" "$@" 2> "$scratch_err")" || status=$?
    else
        out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$@" 2> "$scratch_err")" || status=$?
    fi
    err="$(cat "$scratch_err")"
}
scratch_err="$(mktemp)"
trap 'rm -f "$scratch_err"' EXIT

run "" --version
[ "$status" -eq 0 ] && [ "$out" = "Orvel v3 $version" ] || fail "--version without a display: status $status, '$out' '$err'"

run "" --help
[ "$status" -eq 0 ] && [[ "$out" == usage:* ]] && [[ "$out" == *--version* ]] || fail "--help without a display: status $status, '$out'"

for display in "" ":98765"; do
    run "$display"
    [ "$status" -eq 1 ] || fail "DISPLAY='$display': status $status (a crash is 139), stderr '$err'"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] && [[ "$err" == *display* ]] || fail "DISPLAY='$display': stderr '$err'"
done

run "" --no-such-option
[ "$status" -eq 2 ] && [[ "$err" == *--no-such-option* ]] || fail "an unknown option: status $status, '$err'"

echo "the standalone's command line works without a display"
