#!/usr/bin/env bash
# Line and branch coverage of the core reached by a corpus of the fuzzer.
# usage: bash fuzz/cobertura.sh [CORPUS_DIR]   (default build/fuzz/corpus)
# Builds an instrumented copy of the fuzz target in build/fuzz-cov, runs each
# input of the corpus once, and prints llvm-cov's report for the core files.
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-build/fuzz/corpus}
build=build/fuzz-cov
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DDICIONARIO_FUZZ=ON -DBUILD_TESTING=OFF \
    "-DCMAKE_CXX_FLAGS=-fprofile-instr-generate -fcoverage-mapping" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate" >/dev/null
cmake --build "$build" --target dialogo_fuzz >/dev/null
rm -f "$build"/*.profraw
LLVM_PROFILE_FILE="$build/cobertura-%p.profraw" \
    "$build/fuzz/dialogo_fuzz" -runs=0 "$corpus" >"$build/run.log" 2>&1
llvm-profdata merge -sparse "$build"/*.profraw -o "$build/cobertura.profdata"
llvm-cov report "$build/fuzz/dialogo_fuzz" -instr-profile="$build/cobertura.profdata" \
    console/console.cpp io/io.cpp map/map.cpp map/antevisao.cpp \
    tree/tree.cpp tree/dedos.cpp tree/antevisao.cpp
