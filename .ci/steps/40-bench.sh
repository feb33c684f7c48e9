#!/usr/bin/env bash
# Smoke run of the benchmark kit (bench/): builds it with warnings as errors,
# checks that dicionario and the comparison program give the same bytes on
# every script and transcript, and prints the table for small N.  It fails on
# a mismatch or a broken kit, never on a time.  Runnable alone from the
# repository root.
set -euo pipefail
cd "$(dirname "$0")/../.."

need=()
for tool in cmake ninja g++ hyperfine strace /usr/bin/time gnuplot; do
    command -v "$tool" >/dev/null || need+=("$tool")
done
dpkg -s libbenchmark-dev >/dev/null 2>&1 || need+=(libbenchmark-dev)
if [ ${#need[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update
    apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends \
        cmake ninja-build g++ libbenchmark-dev hyperfine strace time gnuplot-nox
fi

DICIONARIO_WERROR=ON bench/run.sh --smoke
