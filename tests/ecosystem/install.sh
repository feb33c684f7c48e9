#!/bin/bash
# cmake --install into a fresh prefix, given relative to the current
# directory, puts the program and the word-list loader in bin, their manual
# pages in man1 and the licence in the documentation folder; the installed
# program then runs a transcript byte for byte, and the installed loader
# loads a list into the program beside it.  The build's uninstall target then
# takes every file away again, and every folder the install created with
# them, but no folder that was there before; so it does for an install
# staged under DESTDIR, touching nothing outside it.
# usage: install.sh BUILD_DIR TRANSCRIPT.in
set -u
build=$(cd "$1" && pwd)
transcricao=$(realpath "$2")
aqui=$(cd "$(dirname "$0")" && pwd)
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
docdir=$(sed -n 's/^CMAKE_INSTALL_DOCDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
programa=raiz/${bindir:-bin}/dicionario
carrega=raiz/${bindir:-bin}/dicionario-carrega
licenca=raiz/${docdir:-share/doc/dicionario}/LICENSE
instalados=("$programa" "$carrega" "$licenca")
for executavel in "$programa" "$carrega"; do
    [ -x "$executavel" ] || { echo "FAIL: no executable $executavel"; falhas=1; }
done
cmp -s "$licenca" "$aqui/../../LICENSE" || { echo "FAIL: $licenca is not LICENSE"; falhas=1; }
for nome in dicionario dicionario-carrega; do
    pagina=$(ls raiz/"${mandir:-share/man}"/man1/$nome.1* 2>/dev/null)
    instalados+=("$pagina")
    if [ -z "$pagina" ]; then
        echo "FAIL: no manual page $nome.1 in raiz/${mandir:-share/man}/man1"
        falhas=1
    elif ! cmp -s <(gzip -dcf "$pagina") "$aqui/../../doc/$nome.1"; then
        echo "FAIL: $pagina is not doc/$nome.1"
        falhas=1
    fi
done
# Nothing else lands in the prefix.
extras=$(find raiz -type f | grep -vxF -f <(printf '%s\n' "${instalados[@]}"))
[ -z "$extras" ] || { echo "FAIL: unexpected files installed: $extras"; falhas=1; }
if [ -x "$programa" ]; then
    "$aqui/../transcript.sh" "$programa" "$transcricao" || falhas=1
fi
if [ -x "$carrega" ]; then
    printf 'gato felino\n' >lista
    saida=$(printf '3 gato 0' | "$carrega" lista)
    [[ $saida == *" * A informacao associada a chave eh: felino"* ]] ||
        { echo "FAIL: the installed loader: $saida"; falhas=1; }
fi
if ! cmake --build "$build" --target uninstall >uninstall.log 2>&1; then
    echo "FAIL: the uninstall target"
    cat uninstall.log
    falhas=1
fi
restos=$(find raiz -mindepth 1)
[ -z "$restos" ] || { echo "FAIL: left behind by uninstall: $restos"; falhas=1; }
# Into a prefix where some of the folders were there before: those stay,
# empty as they were, and only those the install made go.
mkdir -p antes/share/man antes/"${bindir:-bin}"
if ! cmake --install "$build" --prefix antes >>install.log 2>&1 ||
    ! cmake --build "$build" --target uninstall >uninstall.log 2>&1; then
    echo "FAIL: install and uninstall where folders were there before"
    cat install.log uninstall.log
    falhas=1
fi
ficaram=$(cd antes && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$ficaram" = "./${bindir:-bin} ./share ./share/man " ] ||
    { echo "FAIL: after uninstall, where folders were there before: $ficaram"; falhas=1; }
# Staged under DESTDIR, the prefix a path that exists nowhere, so a fault
# here cannot reach the system's own files.
palco=$trabalho/palco
if ! DESTDIR=$palco cmake --install "$build" --prefix /dicionario-inexistente >>install.log 2>&1 ||
    ! DESTDIR=$palco cmake --build "$build" --target uninstall >uninstall.log 2>&1; then
    echo "FAIL: install and uninstall under DESTDIR"
    cat install.log uninstall.log
    falhas=1
fi
restos=$(find "$palco" -mindepth 1 ! -path "$palco/dicionario-inexistente")
[ -z "$restos" ] || { echo "FAIL: left behind under DESTDIR: $restos"; falhas=1; }
[ "$falhas" = 0 ] && echo "ok: ${instalados[*]}, all uninstalled"
exit "$falhas"
