#!/usr/bin/env bash
# The formatter and the analysers over every C++ source in git: the tree
# must be formatted as .clang-format says, and clang-tidy (.clang-tidy) and
# cppcheck must find nothing.  All three run to the end, so one log shows
# every finding; any finding fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/apt.sh

instala git cmake ninja-build clang libclang-rt-14-dev clang-format clang-tidy cppcheck \
    libgtest-dev libgmock-dev libbenchmark-dev

mapfile -t fontes < <(git ls-files -- '*.cpp' '*.hpp' '*.cc' '*.h')
mapfile -t unidades < <(git ls-files -- '*.cpp' '*.cc')
echo "${#fontes[@]} sources, ${#unidades[@]} of them translation units"
falhas=()

echo "==> clang-format"
if ! clang-format --dry-run --Werror "${fontes[@]}"; then
    falhas+=(clang-format)
fi

# Every optional part is configured, so that each source has its compile
# command; nothing needs building for the analysers.
build=build/lint
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DBUILD_TESTING=ON -DDICIONARIO_FUZZ=ON -DDICIONARIO_BENCH=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

# clang-tidy counts the warnings it hid from headers outside the project on
# every file; only the findings are worth a line of the log.
echo "==> clang-tidy"
if ! printf '%s\0' "${unidades[@]}" |
    xargs -0 -n 1 -P "$(nproc)" clang-tidy -p "$build" --quiet 2>&1 |
    { grep -v '^[0-9]* warnings* generated\.$' || true; }; then
    falhas+=(clang-tidy)
fi

# useStlAlgorithm is left out: it asks for an algorithm call in place of
# every plain loop, those whose body is an assertion macro included.
echo "==> cppcheck"
if ! cppcheck --std=c++20 --language=c++ --enable=warning,style,performance,portability \
    --library=googletest --library=posix -I . --inline-suppr \
    --suppress=missingIncludeSystem --suppress=useStlAlgorithm \
    --error-exitcode=1 --quiet -j "$(nproc)" "${unidades[@]}"; then
    falhas+=(cppcheck)
fi

if [ "${#falhas[@]}" -gt 0 ]; then
    echo "lint failed: ${falhas[*]}"
    exit 1
fi
echo "lint ok"
