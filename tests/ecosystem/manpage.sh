#!/bin/bash
# Each manual page renders without a single warning (every kind groff has:
# -ww, where -wall would leave undefined macros out), through groff, mandoc
# and man, in a UTF-8 and in the C locale, stays plain ASCII, and has
# every section a reader looks for.
# usage: manpage.sh PAGE...   (doc/NAME.1 or an installed NAME.1.gz)
# Exit status 77 means skipped (groff or man missing; without mandoc its
# check alone is left out), unless DICIONARIO_EXIGE_FERRAMENTAS is set, as
# in CI, where every tool must be there.
set -u
for ferramenta in groff man; do
    if ! command -v "$ferramenta" >/dev/null; then
        echo "SKIP: $ferramenta not installed"
        [ -n "${DICIONARIO_EXIGE_FERRAMENTAS:-}" ] && exit 1
        exit 77
    fi
done
pasta=$(mktemp -d)
avisos=$pasta/avisos
trap 'rm -rf "$pasta"' EXIT
falhas=0

confere() {
    # mandoc takes a section from the file's name, so the copy keeps the page's.
    local pagina=$1 nome
    nome=$(basename "${pagina%.gz}")
    fonte=$pasta/$nome
    echo "== $nome"
    case $pagina in
    *.gz) gzip -dc "$pagina" >"$fonte" ;;
    *) cat "$pagina" >"$fonte" ;;
    esac
    if LC_ALL=C grep -n '[^[:print:][:space:]]' "$fonte"; then
        echo "FAIL: bytes outside printable ASCII (use roff escapes)"
        falhas=1
    fi
    if ! groff -ww -man -z "$fonte" 2>"$avisos" || [ -s "$avisos" ]; then
        echo "FAIL: groff -ww -man -z:"
        cat "$avisos"
        falhas=1
    fi
    # mandoc, the other reader of manual pages, at its strictest level.
    if ! command -v mandoc >/dev/null; then
        echo "mandoc not installed: its check left out"
        [ -n "${DICIONARIO_EXIGE_FERRAMENTAS:-}" ] && falhas=1
    elif ! mandoc -T lint -W style "$fonte" >"$avisos" 2>&1 || [ -s "$avisos" ]; then
        echo "FAIL: mandoc -T lint -W style:"
        cat "$avisos"
        falhas=1
    fi
    for locale in C.UTF-8 C; do
        if ! LC_ALL=$locale MANWIDTH=80 man --warnings=w -l "$pagina" 2>"$avisos" >/dev/null ||
            [ -s "$avisos" ]; then
            echo "FAIL: man -l under $locale:"
            cat "$avisos"
            falhas=1
        fi
    done
    for secao in NOME SINOPSE DESCRICAO ENTRADA '"CODIGOS DE SAIDA"' CODIFICACAO EXEMPLOS LIMITES; do
        if ! grep -qx "\.SH $secao" "$fonte"; then
            echo "FAIL: no section $secao"
            falhas=1
        fi
    done
}

for pagina; do
    confere "$pagina"
done
[ "$falhas" = 0 ] && echo ok
exit "$falhas"
