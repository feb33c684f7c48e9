#!/usr/bin/env bash
# Reliability checks on an optimized build without sanitizers:
#  1. every transcript under valgrind memcheck, output and exit status still
#     compared byte for byte, also cut short at several points inside
#     commands; and every prefix of every transcript in process under
#     memcheck;
#  2. the faults: memory exhaustion, output that cannot be written, a reader
#     that goes away, and hostile inputs of hundreds of megabytes in bounded
#     memory (tests/reliability/falhas.sh completo);
#  3. a long run of ten million commands whose peak resident memory must not
#     grow with the number of commands;
#  4. the loader's save, call by call under strace: the temporary file
#     flushed before its rename, the folder flushed after it.
# The terminal and pipe tests run in CTest (tests/reliability), in the main
# test workflow and under the sanitizers.  Runnable alone from the repository
# root; prints its figures and fails only on behaviour or memory, never on
# time.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/apt.sh

instala valgrind time util-linux cmake ninja-build g++ mawk libgtest-dev libgmock-dev strace

build=build/reliability
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDICIONARIO_WERROR=ON -DBUILD_TESTING=ON
cmake --build "$build" --target dicionario prefixos dicionario-carrega
prog=$build/dicionario
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4

memcheck=(valgrind -q --error-exitcode=99 --leak-check=full --show-leak-kinds=all
          --errors-for-leak-kinds=all)

# --- 1. valgrind -----------------------------------------------------------
# One transcript under memcheck: INPUT, expected output, expected status.
# A cut-short input is compared with the same program run natively, since a
# transcript for every cut would be a near-copy of the whole one.
cat >"$work/um.sh" <<'EOF'
#!/bin/bash
# usage: um.sh PROGRAM INPUT EXPECTED_OUT EXPECTED_STATUS LOG
prog=$1 in=$2 want=$3 want_status=$4 log=$5
shift 5
got=$log.out
valgrind -q --error-exitcode=99 --leak-check=full --show-leak-kinds=all \
    --errors-for-leak-kinds=all --log-file="$log.vg" "$prog" <"$in" >"$got" 2>"$log.err"
status=$?
if [ -s "$log.vg" ] || [ "$status" = 99 ]; then
    echo "memcheck: $in"; cat "$log.vg"; exit 1
fi
if ! cmp -s "$got" "$want"; then
    echo "output differs under valgrind: $in"; cmp "$got" "$want"; exit 1
fi
if [ "$status" != "$want_status" ]; then
    echo "exit status $status under valgrind, expected $want_status: $in"; exit 1
fi
EOF
chmod +x "$work/um.sh"

lista=$work/lista
: >"$lista"
n=0
for in in tests/transcripts/*.in; do
    [ -e "$in" ] || continue
    base=${in%.in}
    st=0
    [ -f "$base.status" ] && st=$(cat "$base.status")
    n=$((n + 1))
    echo "$prog $in $base.out $st $work/t$n" >>"$lista"
    # Cut short at a few points spread over the input: inside words, after
    # a prompt's answer, before its line feed.
    size=$(stat -c %s "$in")
    for frac in 13 31 50 69 87; do
        cut=$((size * frac / 100))
        [ "$cut" -gt 0 ] || continue
        n=$((n + 1))
        head -c "$cut" "$in" >"$work/c$n.in"
        "$prog" <"$work/c$n.in" >"$work/c$n.want" 2>/dev/null && st=0 || st=$?
        echo "$prog $work/c$n.in $work/c$n.want $st $work/t$n" >>"$lista"
    done
done
echo "== valgrind memcheck: $n runs of the program ($jobs at a time)"
if ! xargs -P "$jobs" -L 1 "$work/um.sh" <"$lista"; then
    echo "valgrind transcripts failed"
    exit 1
fi
echo "valgrind: $n runs, no error, no leak, every output as expected"

echo "== valgrind memcheck: every prefix of every input, in process"
"${memcheck[@]}" "$build/tests/reliability/prefixos" tests/transcripts/*.in fuzz/corpus/*

# --- 2. faults --------------------------------------------------------------
echo "== faults and hostile input"
(cd "$work" && bash "$OLDPWD/tests/reliability/falhas.sh" "$OLDPWD/$prog" completo)

# --- 3. long run ------------------------------------------------------------
# A script of COMMANDS commands over a steady number of entries: first
# STEADY insertions, then steps of one insertion of a new key, one lookup of
# a present key, one removal of the oldest key, and every tenth step a
# replacement and a lookup of an absent key.  Keys are spread by a
# multiplicative hash so the tree stays bushy.
script() {
    awk -v comandos="$1" -v steady=50000 'BEGIN {
        p = 2147483647; c = 741103597
        n = 0
        for (i = 0; i < steady && n < comandos; i++) {
            printf "1\ni%d\nk%d\n", i, (i * c) % p; n++
        }
        for (j = steady; n < comandos; j++) {
            printf "1\ni%d\nk%d\n", j, (j * c) % p; n++
            printf "3\nk%d\n", ((j - 1) * c) % p; n++
            printf "2\nk%d\n", ((j - steady) * c) % p; n++
            if (j % 10 == 0) {
                printf "4\nk%d\nr%d\n", ((j - 7) * c) % p, j; n++
                printf "3\nausente%d\n", j; n++
            }
        }
        print 0
    }'
}
echo "== long run: peak resident memory against the number of commands"
printf '%12s %10s %10s\n' commands seconds "peak KiB"
declare -A pico
for comandos in 1000000 10000000; do
    t0=$(date +%s.%N)
    set +e
    script "$comandos" | /usr/bin/time -f %M -o "$work/rss" "$prog" >/dev/null 2>"$work/err"
    st=("${PIPESTATUS[@]}")
    set -e
    t1=$(date +%s.%N)
    if [ "${st[1]}" != 0 ] || [ -s "$work/err" ]; then
        echo "long run of $comandos commands: status ${st[1]}, stderr: $(head -c 300 "$work/err")"
        exit 1
    fi
    pico[$comandos]=$(tail -1 "$work/rss")
    printf '%12d %10.1f %10d\n' "$comandos" "$(awk "BEGIN { print $t1 - $t0 }")" "${pico[$comandos]}"
done
# Ten times the commands over the same entries: at most 10% more memory and
# half a megabyte of slack for the allocator's rounding.
um=${pico[1000000]}
dez=${pico[10000000]}
if [ "$dez" -gt $((um + um / 10 + 512)) ]; then
    echo "peak resident memory grew with the commands: $um KiB after 1M, $dez KiB after 10M"
    exit 1
fi
echo "long run: peak resident memory steady ($um KiB after 1M commands, $dez KiB after 10M)"

# --- 4. the loader's save, call by call -------------------------------------
# A crash at any moment must leave the old file or the new one under the
# name: the new one reaches the disk before the rename, the name after it.
echo "== the loader's save under strace"
printf 'b c\na b\n' >"$work/g"
(cd "$work" && strace -qq -o chamadas -e trace=openat,fsync,rename "$OLDPWD/$build/dicionario-carrega" \
    -s g g </dev/null >/dev/null 2>&1)
if ! awk '
    /^openat\(AT_FDCWD, "\.g\.[^"]*", .*O_CREAT/ { split($0, a, "= "); t = a[2] + 0; passo = 1; next }
    passo == 1 && $0 ~ "^fsync\\(" t "\\) += 0" { passo = 2; next }
    passo == 2 && /^rename\("\.g\.[^"]*", "g"\) += 0/ { passo = 3; next }
    passo == 3 && /^openat\(AT_FDCWD, "\.", .*O_DIRECTORY/ { split($0, a, "= "); d = a[2] + 0; passo = 4; next }
    passo == 4 && $0 ~ "^fsync\\(" d "\\) += 0" { passo = 5 }
    END { exit passo == 5 ? 0 : 1 }' "$work/chamadas"; then
    echo "the save does not flush the file, rename it, then flush its folder:"
    cat "$work/chamadas"
    exit 1
fi
echo "save: the file flushed, renamed, its folder flushed"
echo "reliability: all checks passed"
