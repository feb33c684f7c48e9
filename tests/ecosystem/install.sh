#!/bin/bash
# cmake --install into a fresh prefix, given relative to the current
# directory, puts the program in bin and its manual page in man1; the
# installed program then runs a transcript byte for byte.
# usage: install.sh BUILD_DIR TRANSCRIPT.in
set -u
build=$(cd "$1" && pwd)
transcricao=$2
aqui=$(dirname "$0")
trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT
cd "$trabalho" || exit 1
if ! cmake --install "$build" --prefix raiz >install.log 2>&1; then
    echo "FAIL: cmake --install"
    cat install.log
    exit 1
fi
falhas=0
bindir=$(sed -n 's/^CMAKE_INSTALL_BINDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
mandir=$(sed -n 's/^CMAKE_INSTALL_MANDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
programa=raiz/${bindir:-bin}/dicionario
[ -x "$programa" ] || { echo "FAIL: no executable $programa"; falhas=1; }
pagina=$(ls raiz/"${mandir:-share/man}"/man1/dicionario.1* 2>/dev/null)
if [ -z "$pagina" ]; then
    echo "FAIL: no manual page in raiz/${mandir:-share/man}/man1"
    falhas=1
elif ! cmp -s <(gzip -dcf "$pagina") "$aqui/../../doc/dicionario.1"; then
    echo "FAIL: $pagina is not doc/dicionario.1"
    falhas=1
fi
# Nothing else lands in the prefix.
extras=$(find raiz -type f ! -path "$programa" ! -path "$pagina")
[ -z "$extras" ] || { echo "FAIL: unexpected files installed: $extras"; falhas=1; }
if [ -x "$programa" ]; then
    "$aqui/../transcript.sh" "$programa" "$transcricao" || falhas=1
fi
[ "$falhas" = 0 ] && echo "ok: $programa, $pagina"
exit "$falhas"
