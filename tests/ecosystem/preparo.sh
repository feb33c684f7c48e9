#!/bin/bash
# The README's two commands as on a fresh machine, as far as this one can
# pretend: from a copy of the tree, with a PATH from which ninja is gone.
# The presets then build with CMake's default generator; a generator whose
# tool is missing, a missing compiler and a GoogleTest that cannot be found
# stop the configuration with a message that names the package to install.
# usage: preparo.sh SOURCE_DIR
set -u
fonte=$1
trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT
falhas=0
falha() {
    echo "FAIL $*"
    falhas=1
}

# sem DIR PATTERN...: a folder of every command on PATH, by its first name
# on PATH, but those whose names match a pattern.
sem() {
    local destino=$1 pasta comando nome padrao
    shift
    mkdir "$destino"
    IFS=: read -ra pastas <<<"$PATH"
    for pasta in "${pastas[@]}"; do
        for comando in "$pasta"/*; do
            nome=${comando##*/}
            for padrao; do
                [[ $nome == $padrao ]] && continue 2
            done
            [ -x "$comando" ] && [ ! -d "$comando" ] && [ ! -e "$destino/$nome" ] &&
                ln -s "$comando" "$destino/$nome"
        done
    done
}
bin=$trabalho/bin
sem "$bin" ninja ninja-build samu
reduzido() {
    env -u CMAKE_GENERATOR -u CMAKE_MAKE_PROGRAM -u CXX PATH="$bin" CMAKE_BUILD_PARALLEL_LEVEL=4 "$@"
}
copia() {
    mkdir "$trabalho/$1"
    tar -C "$fonte" --exclude=./build --exclude=./.git -cf - . | tar -C "$trabalho/$1" -xf -
    cd "$trabalho/$1" || exit 1
}
# runs a command that must fail and checks its message
recusa() {
    local caso=$1 esperado=$2
    shift 2
    if reduzido "$@" >saida.log 2>&1; then
        falha "$caso: configured"
    elif ! grep -qF -- "$esperado" saida.log; then
        falha "$caso: no '$esperado' in:"
        cat saida.log
    elif grep -q 'CMAKE_CXX_COMPILER\|Could not find a package configuration file' saida.log; then
        falha "$caso: CMake's own error shows too:"
        cat saida.log
    else
        echo "ok $caso: $esperado"
    fi
}

copia fresca
if ! reduzido sh -c 'command -v make' >/dev/null; then
    # Nothing to build with: that must be said too.
    recusa sem-make "make (package make)" cmake --preset release
else
    # Build and run, then the test workflow's configure and build, and its
    # tests but this one and the long ones of the reliability suite, each
    # stopped after two minutes where it has no limit of its own, so that a
    # test that hangs shows as itself and long before this one's limit.
    if ! reduzido sh -c 'cmake --preset release && cmake --build --preset release' >release.log 2>&1; then
        falha "release build without ninja:"
        cat release.log
    elif ! "$fonte/tests/transcript.sh" build/release/dicionario "$fonte/tests/transcripts/insercao.in"; then
        falha "the release build's program"
    else
        echo "ok release build with $(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' build/release/CMakeCache.txt)"
    fi
    if ! reduzido sh -c 'cmake --preset dev && cmake --build --preset dev' >dev.log 2>&1; then
        falha "dev build without ninja:"
        cat dev.log
    elif ! reduzido ctest --preset dev --timeout 120 -E '^(ecosystem\.preparo|reliability\.)' \
        >ctest.log 2>&1; then
        falha "tests of the dev build:"
        cat ctest.log
    else
        echo "ok dev build and $(grep -o '[0-9]*% tests passed.*' ctest.log)"
    fi
fi

copia ninja
recusa sem-ninja "ninja (package ninja-build)" env CMAKE_GENERATOR=Ninja cmake --preset release

# Nor a compiler.
copia sem-compilador
sem "$trabalho/bin-sem-c++" '*c++*' '*g++*' '*clang++*'
recusa sem-compilador "a C++20 compiler (package g++)" env PATH="$trabalho/bin-sem-c++" cmake --preset release

# A system without GoogleTest: every package search rooted in an empty
# folder, only for packages, so the compiler and the tools are still found.
copia sem-gtest
mkdir "$trabalho/vazio"
recusa sem-gtest "sudo apt-get install libgtest-dev" cmake --preset dev \
    -DCMAKE_FIND_ROOT_PATH="$trabalho/vazio" -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY

[ "$falhas" = 0 ] && echo ok
exit "$falhas"
