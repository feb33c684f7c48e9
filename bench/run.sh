#!/usr/bin/env bash
# The benchmark kit in one command, from a fresh clone:
#   bench/run.sh            full run (N up to 10^6, 5 rounds; about 15 minutes)
#   bench/run.sh --quick    N up to 10^5, 3 rounds
#   bench/run.sh --smoke    N 10^3 and 10^4, one round (what CI runs)
#   bench/run.sh --base-rev REV   measure against REV instead of 01f4c00
# The build before this round, the kit's third program, is that revision
# taken from git and built in build/bench/base; without git history or that
# revision the kit notes it and shows its column as "-".
# Further options go to bench/kit.py (--help lists them).  Needs cmake, a C++
# compiler, libbenchmark-dev, hyperfine, strace, time and gnuplot-nox.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
for tool in cmake hyperfine strace /usr/bin/time /usr/bin/python3 gnuplot; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "bench/run.sh: missing ${missing[*]}" >&2
    echo "  apt-get install cmake g++ libbenchmark-dev hyperfine strace time gnuplot-nox" >&2
    exit 1
fi

base_rev=01f4c00
args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --base-rev) base_rev="$2"; shift 2 ;;
        --base-rev=*) base_rev="${1#*=}"; shift ;;
        *) args+=("$1"); shift ;;
    esac
done

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build/bench "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=Release \
    -DDICIONARIO_BENCH=ON \
    -DBUILD_TESTING=OFF \
    -DDICIONARIO_WERROR="${DICIONARIO_WERROR:-OFF}" >/dev/null
cmake --build build/bench --target dicionario comparacao arvore_bench

base=build/bench/base
if command -v git >/dev/null && git rev-parse --verify -q "$base_rev^{commit}" >/dev/null 2>&1; then
    full_rev=$(git rev-parse "$base_rev^{commit}")
    if [ "$(cat "$base/rev" 2>/dev/null)" != "$full_rev" ] || [ ! -x "$base/build/dicionario" ]; then
        rm -rf "$base"
        mkdir -p "$base/src"
        git archive "$full_rev" | tar -x -C "$base/src"
        cmake -S "$base/src" -B "$base/build" "${generator[@]}" \
            -DCMAKE_BUILD_TYPE=Release \
            -DBUILD_TESTING=OFF \
            -DDICIONARIO_WERROR=OFF >/dev/null
        cmake --build "$base/build" --target dicionario
        echo "$full_rev" > "$base/rev"
    fi
else
    echo "bench/run.sh: revision $base_rev is not in this checkout (no git history?);" \
        "the build before this round is left out" >&2
    rm -rf "$base"
fi

exec /usr/bin/python3 bench/kit.py --build build/bench --base "$base/build/dicionario" \
    --base-rev "$base_rev" "${args[@]+"${args[@]}"}"
