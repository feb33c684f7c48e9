#!/bin/bash
# Runs the program on a transcript's input and compares its output byte for
# byte, and its exit status, with what the transcript expects.
# usage: transcript.sh PROGRAM NAME.in  (expects NAME.out, optional NAME.status)
prog=$1
in=$2
base=${in%.in}
want_status=0
[ -f "$base.status" ] && want_status=$(cat "$base.status")
got=$(mktemp)
trap 'rm -f "$got"' EXIT
"$prog" <"$in" >"$got"
status=$?
if ! cmp -s "$got" "$base.out"; then
    echo "output differs from $base.out:"
    cmp "$got" "$base.out"
    diff <(od -c "$base.out") <(od -c "$got") 2>/dev/null | head -40
    exit 1
fi
if [ "$status" != "$want_status" ]; then
    echo "exit status $status, expected $want_status"
    exit 1
fi
