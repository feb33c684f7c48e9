#!/usr/bin/env bash
# The Debian package: build it from a release build with Debian's build
# flags, check it with lintian, install it on this machine, use the
# installed program and loader as a person would (transcripts, the manual
# pages, word lists, a UTF-8 terminal under luit), then remove it again.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/apt.sh

instala cmake ninja-build g++ dpkg-dev file man-db groff-base mandoc gzip python3 lintian strace
# Debian 12 ships luit both alone and inside x11-utils, and the two packages
# exclude each other: take whichever is here, else the package of its own
# (the only one on later releases).
command -v luit >/dev/null || instala luit

build=build/package
# The hardening that Debian's own packages get, bindnow included.
bandeiras() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DDICIONARIO_WERROR=ON -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$(bandeiras CPPFLAGS) $(bandeiras CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(bandeiras LDFLAGS)"
cmake --build "$build"
rm -f "$build"/dicionario_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/dicionario_*.deb)
echo "==> $deb"
dpkg-deb --info "$deb"
conteudo=$(dpkg-deb --contents "$deb")
echo "$conteudo"

falha() { echo "FAIL: $*"; exit 1; }
depends=$(dpkg-deb --field "$deb" Depends)
[[ $depends == *libc6* && $depends == *libstdc++6* ]] ||
    falha "Depends computed as '$depends'"
# Matched on whole lines kept in a variable: grep -q in a pipe would stop
# reading early and fail the writer with SIGPIPE under pipefail.
for arquivo in bin/dicionario bin/dicionario-carrega share/man/man1/dicionario.1.gz \
    share/man/man1/dicionario-carrega.1.gz share/doc/dicionario/copyright \
    share/doc/dicionario/changelog.Debian.gz; do
    grep -qxF -- "./usr/$arquivo" <<<"$(awk '{print $NF}' <<<"$conteudo")" || falha "no /usr/$arquivo"
done
[[ $(dpkg-deb --field "$deb" Suggests) == "luit | x11-utils" ]] || falha "Suggests"

# lintian fails the step on any error; its warnings and notes are shown.
echo "==> lintian"
lintian --info --display-info "$deb" || falha "lintian found errors"

# Whatever happens below, the machine is left without the package.
trap 'dpkg --purge dicionario >/dev/null 2>&1 || true' EXIT
dpkg -i "$deb"
[ "$(dpkg-query -W -f '${Status}' dicionario)" = "install ok installed" ] || falha "not installed"
programa=/usr/bin/dicionario
for executavel in "$programa" /usr/bin/dicionario-carrega; do
    tipo=$(file "$executavel")
    echo "$tipo"
    [[ $tipo == *ELF*stripped* && $tipo != *"not stripped"* ]] || falha "$executavel is not a stripped ELF"
done
[ "$(command -v dicionario)" = "$programa" ] || falha "dicionario is not on PATH"

for transcricao in tests/transcripts/*.in; do
    tests/transcript.sh "$programa" "$transcricao" || falha "transcript $transcricao"
done
echo "transcripts ok"

# Docker-style images may tell dpkg to leave manual pages out; the package
# was checked to carry them above.
paginas=()
for nome in dicionario dicionario-carrega; do
    pagina=/usr/share/man/man1/$nome.1.gz
    if grep -rqs 'path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg.d; then
        echo "dpkg here excludes manual pages; checking $nome.1 from the source tree"
        pagina=doc/$nome.1
    else
        [ -f "$pagina" ] || falha "$pagina not installed"
        [ "$(man -w $nome)" = "$pagina" ] || falha "man -w $nome gives $(man -w $nome)"
        texto=$(MANPAGER=cat MANWIDTH=80 man $nome)
        grep -qx 'CODIFICACAO' <<<"$texto" || falha "man $nome shows no CODIFICACAO"
    fi
    paginas+=("$pagina")
done
# Every tool these need is installed above: a skip is a failure here.
export DICIONARIO_EXIGE_FERRAMENTAS=1
tests/ecosystem/manpage.sh "${paginas[@]}"
tests/ecosystem/iconv.sh "$programa"
# The installed loader on its table of lists, and at a terminal.
tests/ecosystem/carrega.sh /usr/bin/dicionario-carrega "$programa"
tests/ecosystem/salva.sh /usr/bin/dicionario-carrega "$programa"
tests/ecosystem/listas_hostis.sh /usr/bin/dicionario-carrega "$programa"
tests/ecosystem/ida_e_volta.sh /usr/bin/dicionario-carrega "$programa"
tests/ecosystem/codificacao.sh /usr/bin/dicionario-carrega "$programa"
/usr/bin/python3 tests/ecosystem/terminal.py "$programa" lista progresso luit luit-lista utf8 latin1

dpkg --purge dicionario
trap - EXIT
for arquivo in "$programa" /usr/bin/dicionario-carrega /usr/share/doc/dicionario; do
    [ ! -e "$arquivo" ] || falha "$arquivo left behind"
done
! dpkg -s dicionario >/dev/null 2>&1 || falha "package still known to dpkg"
echo "package ok"
