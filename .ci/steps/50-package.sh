#!/usr/bin/env bash
# The Debian package: build it from a release build, install it on this
# machine, use the installed program as a person would (transcripts, the
# manual page, a UTF-8 terminal under luit, the word list recipe), then
# remove it again.
set -euo pipefail
cd "$(dirname "$0")/../.."

export DEBIAN_FRONTEND=noninteractive
apt() { apt-get -o DPkg::Lock::Timeout=600 "$@"; }
apt update
apt install -y --no-install-recommends \
    cmake ninja-build g++ dpkg-dev file man-db groff-base mandoc gzip python3
# Debian 12 ships luit both alone and inside x11-utils, and the two packages
# exclude each other: take whichever is here, else the package of its own.
command -v luit >/dev/null || apt install -y --no-install-recommends luit

build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DDICIONARIO_WERROR=ON -DBUILD_TESTING=OFF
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
grep -qx '.* \./usr/bin/dicionario' <<<"$conteudo" || falha "no /usr/bin/dicionario"
grep -qx '.* \./usr/share/man/man1/dicionario\.1\.gz' <<<"$conteudo" ||
    falha "no gzipped manual page"

# Whatever happens below, the machine is left without the package.
trap 'dpkg --purge dicionario >/dev/null 2>&1 || true' EXIT
dpkg -i "$deb"
[ "$(dpkg-query -W -f '${Status}' dicionario)" = "install ok installed" ] || falha "not installed"
programa=/usr/bin/dicionario
tipo=$(file "$programa")
echo "$tipo"
[[ $tipo == *ELF*stripped* && $tipo != *"not stripped"* ]] || falha "$programa is not a stripped ELF"
[ "$(command -v dicionario)" = "$programa" ] || falha "dicionario is not on PATH"

for transcricao in tests/transcripts/*.in; do
    tests/transcript.sh "$programa" "$transcricao" || falha "transcript $transcricao"
done
echo "transcripts ok"

# Docker-style images may tell dpkg to leave manual pages out; the package
# was checked to carry it above.
pagina=/usr/share/man/man1/dicionario.1.gz
if grep -rqs 'path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg.d; then
    echo "dpkg here excludes manual pages; checking the page from the source tree"
    pagina=doc/dicionario.1
else
    [ -f "$pagina" ] || falha "$pagina not installed"
    [ "$(man -w dicionario)" = "$pagina" ] || falha "man -w dicionario gives $(man -w dicionario)"
    texto=$(MANPAGER=cat MANWIDTH=80 man dicionario)
    grep -qx 'CODIFICACAO' <<<"$texto" || falha "man dicionario shows no CODIFICACAO"
fi
# Every tool these need is installed above: a skip is a failure here.
export DICIONARIO_EXIGE_FERRAMENTAS=1
tests/ecosystem/manpage.sh "$pagina"
tests/ecosystem/iconv.sh "$programa"
/usr/bin/python3 tests/ecosystem/terminal.py "$programa" lista luit luit-lista

dpkg --purge dicionario
trap - EXIT
[ ! -e "$programa" ] || falha "$programa left behind"
! dpkg -s dicionario >/dev/null 2>&1 || falha "package still known to dpkg"
echo "package ok"
