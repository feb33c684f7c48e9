#!/bin/bash
# The order of the loader's reports: a refused line right after a repeated
# key, and a repeat right after a refused line, are reported in the list's
# order, in a small list and in one large enough for its tree to outgrow the
# cache, where lines once waited in batches; the map is the program's after
# the same insertions.
# usage: carrega_relatos.sh LOADER PROGRAM
. "$(dirname "$0")/carrega_comum.sh" "$1" "$2"

i='; linha ignorada'
duas='esperadas 2 (chave informacao)'
# milhares N: N with a space between groups of three digits.
milhares() {
    printf '%s' "$1" | rev | sed 's/[0-9]\{3\}/& /g; s/ $//' | rev
}

# lista NAME LINES: NAME holds LINES distinct keys in a scrambled order, and
# past the first three (past three quarters of them, when large) a repeat of
# the first, a line of one word, a repeat of the second, a comment, a line of
# three words, a key too long and a repeat of the third, each right after
# the one before.
lista() {
    awk -v n="$2" 'BEGIN {
        meio = n > 1000 ? int(n * 3 / 4) : 3
        for (j = 0; j < n; j++) {
            if (j == meio) {
                printf "k%06d outra\n", 0
                print "sozinha"
                printf "k%06d mais\n", 7919 % n
                print "# comentario"
                print "tres palavras aqui"
                print "abcdefghijklmnopqrstuvwxyzabcd x"
                printf "k%06d ainda\n", 15838 % n
            }
            printf "k%06d i%d\n", (j * 7919) % n, j
        }
    }' >"$1"
}

for tamanho in 10 200000; do
    caso=relatos-$tamanho
    lista lista "$tamanho"
    meio=$((tamanho > 1000 ? tamanho * 3 / 4 : 3))
    awk '!/^#/ && NF == 2 && length($1) <= 29 && !visto[$1]++ { printf "1 %s %s\n", $2, $1 }' lista >script
    { cat script; printf '5 0\n'; } | "$prog" >completa
    { "$prog" </dev/null; listagem completa; } >esperada
    printf '5\n0\n' | "$carrega" lista >saida 2>erros
    cmp -s saida esperada || falha "the dialogue is not that of the list's insertions"
    l=$((meio + 1))
    confere_erros "$c: lista:$l: chave repetida, fica a primeira (i0)$i: $(printf k%06d 0) outra
$c: lista:$((l + 1)): 1 palavra, $duas$i: sozinha
$c: lista:$((l + 2)): chave repetida, fica a primeira (i1)$i: $(printf k%06d $((7919 % tamanho))) mais
$c: lista:$((l + 4)): 3 palavras, $duas$i: tres palavras aqui
$c: lista:$((l + 5)): chave com 30 bytes, mais de 29$i: abcdefghijklmnopqrstuvwxyzabcd x
$c: lista:$((l + 6)): chave repetida, fica a primeira (i2)$i: $(printf k%06d $((15838 % tamanho))) ainda
$c: lista: $(milhares "$tamanho") entradas, 6 linhas ignoradas"
done

[ "$falhas" = 0 ] && echo ok
exit "$falhas"
