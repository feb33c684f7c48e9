#!/usr/bin/env bash
# Bounded coverage-guided fuzzing of the whole dialogue (fuzz/): replays the
# committed corpus and every transcript input, then fuzzes for
# FUZZ_SECONDS (default 120) on FUZZ_WORKERS processes (default 2), and fails
# on any crash, sanitizer report, leak, timeout or mismatch with the expected
# dialogue.  Runnable alone from the repository root.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/apt.sh

seconds=${FUZZ_SECONDS:-120}
workers=${FUZZ_WORKERS:-2}

instala cmake ninja-build clang libclang-rt-14-dev

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDICIONARIO_WERROR=ON \
    -DDICIONARIO_FUZZ=ON -DBUILD_TESTING=OFF
cmake --build "$build" --target dialogo_fuzz
fuzzer=$build/fuzz/dialogo_fuzz

# The working corpus starts from the committed inputs and the transcripts;
# what the fuzzer adds stays in the build folder between runs.
corpus=$build/corpus
artifacts=$build/artifacts
mkdir -p "$corpus" "$artifacts"
cp fuzz/corpus/* "$corpus"/
for f in tests/transcripts/*.in; do
    [ -e "$f" ] && cp "$f" "$corpus/transcript-$(basename "$f" .in)"
done
rm -f "$artifacts"/*

echo "== replaying $(ls "$corpus" | wc -l) corpus inputs"
"$fuzzer" -runs=0 "$corpus"/* >"$build/replay.log" 2>&1 || {
    tail -40 "$build/replay.log"; exit 1; }

echo "== fuzzing for ${seconds}s on $workers workers"
status=0
"$fuzzer" -fork="$workers" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=4096 -dict=fuzz/dicionario.dict -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" >"$build/fuzz.log" 2>&1 || status=$?
grep -E '^#[0-9]+: cov:|DONE|INFO: fuzzed for|stat::' "$build/fuzz.log" | tail -4 || true

findings=$(ls "$artifacts" | wc -l)
if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    echo "fuzzing found a failure (status $status); the report:"
    grep -B2 -A40 -m1 -E 'ERROR|dialogo_fuzz:|deadly signal|timeout' "$build/fuzz.log" || tail -60 "$build/fuzz.log"
    for a in "$artifacts"/*; do
        [ -e "$a" ] || continue
        echo "-- $a (replay: $fuzzer $a)"
        od -c "$a" | head -20
    done
    exit 1
fi
echo "fuzzing: no finding"
