#!/usr/bin/env bash
# Smoke run of the benchmark kit (bench/): builds it with warnings as errors,
# checks that dicionario and the comparison program give the same bytes on
# every script and transcript, and prints the table for small N.  It fails on
# a mismatch or a broken kit, never on a time.  Runnable alone from the
# repository root.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/apt.sh

instala cmake ninja-build g++ libbenchmark-dev hyperfine strace time gnuplot-nox

DICIONARIO_WERROR=ON bench/run.sh --smoke
