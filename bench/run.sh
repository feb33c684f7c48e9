#!/usr/bin/env bash
# The benchmark kit in one command, from a fresh clone:
#   bench/run.sh            full run (N up to 10^6, 5 rounds; about 15 minutes)
#   bench/run.sh --quick    N up to 10^5, 3 rounds
#   bench/run.sh --smoke    N 10^3 and 10^4, one round (what CI runs)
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

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build/bench "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=Release \
    -DDICIONARIO_BENCH=ON \
    -DBUILD_TESTING=OFF \
    -DDICIONARIO_WERROR="${DICIONARIO_WERROR:-OFF}" >/dev/null
cmake --build build/bench --target dicionario dicionario_antevisao_nunca comparacao arvore_bench

exec /usr/bin/python3 bench/kit.py --build build/bench "$@"
