#!/bin/bash
# The loader's options at their edges: "-" (standard input is the
# dialogue's), -s glued to its file, help that cannot be written, and a list
# that fails before a good one.
# usage: opcoes.sh LOADER PROGRAM
. "$(dirname "$0")/carrega_comum.sh" "$1" "$2"
printf 'gato felino\n' >um
printf '\377\376g\0a\0t\0o\0' >utf16le
traco="$c: -: a entrada padrao e a do dialogo e nao pode ser uma lista; para a saida de um comando, use <(comando), e ./- para um arquivo chamado -"
# Each row: the arguments, the status, standard error whole; the dialogue
# starts only with status 0.
while IFS='|' read -r caso argumentos esperado mensagem; do
    printf '0\n' | "$carrega" $argumentos >saida 2>erros
    status=$?
    [ "$status" = "$esperado" ] || falha "exit status $status, expected $esperado"
    if [ "$esperado" = 0 ]; then
        [ -s saida ] || falha "the dialogue did not start"
    else
        [ -s saida ] && falha "the dialogue started"
    fi
    confere_erros "$(printf "$mensagem")"
done <<EOF
traco|-|2|$traco
traco-depois-de-lista|um -|2|$traco
traco-depois-de-traco-traco|um -- -|2|$traco
s-traco|-s - um|2|$c: -s -: a saida padrao e a do dialogo; -s pede o nome de um arquivo (./- para um arquivo chamado -)
s-colado|-sgloss um|0|$c: gloss: nao existe; comeca um glossario novo\n$c: um: 1 entrada\n$c: gloss: 1 entrada salva
s-colado-a-outra|-usgloss2 um|0|$c: gloss2: nao existe; comeca um glossario novo\n$c: um: 1 entrada\n$c: gloss2: 1 entrada salva
lista-falha-antes-de-boa|utf16le um|2|$c: utf16le: e texto UTF-16, que nao e lido; converta-a com iconv -f UTF-16 -t UTF-8\n$c: um: 1 entrada
EOF
caso=s-colado
[ "$(cat gloss)" = "gato felino" ] && [ "$(cat gloss2)" = "gato felino" ] || falha "not saved where -s said"
[ -e ./- ] && falha "a file named - was made"

# Help that cannot be written ends with status 1.
caso=ajuda-sem-saida
"$carrega" -h >/dev/full 2>erros
status=$?
[ "$status" = 1 ] || falha "exit status $status"

[ "$falhas" = 0 ] && echo ok
exit "$falhas"
