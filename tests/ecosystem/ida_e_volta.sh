#!/bin/bash
# Every entry the dialogue can store comes back from the saved glossary as it
# was: keys and information drawn from the whole byte range the dialogue
# takes in a word (every byte but its blanks), keys that start with #, the
# key # itself, typed into a new glossary, saved, loaded and saved again,
# at an ISO-8859-1 terminal and at a UTF-8 one (-u), where the saved file
# is UTF-8.
# usage: ida_e_volta.sh LOADER PROGRAM
. "$(dirname "$0")/carrega_comum.sh" "$1" "$2"

# The program's insertions ("1 informacao chave"): fixed ones, then random
# words of 1 to 29 bytes, a third of the keys starting with #.
LC_ALL=C awk 'BEGIN {
    srand(19)
    n = split("# #a ## #\205 #\177 #\001", fixas, " ")
    for (i = 1; i <= n; i++) printf "1 fixa%d %s\n", i, fixas[i]
    printf "1 # cerquilha\n"
    for (k = 0; k < 256; k++)
        if (k != 0 && k != 32 && (k < 9 || k > 13)) bytes[m++] = sprintf("%c", k)
    for (i = 0; i < 600; i++) {
        for (p = 0; p < 2; p++) {
            w[p] = p == 0 && i % 3 == 0 ? "#" : ""
            t = 1 + int(rand() * 29) - length(w[p])
            for (j = 0; j < t; j++) w[p] = w[p] bytes[int(rand() * m)]
        }
        printf "1 %s %s\n", w[1], w[0]
    }
}' >insercoes
printf '5\n0\n' | cat insercoes - | "$prog" >programa
# At a UTF-8 terminal the same entries are typed, and listed, in UTF-8.
iconv -f ISO-8859-1 -t UTF-8 insercoes >insercoes--u
iconv -f ISO-8859-1 -t UTF-8 programa >programa--u
cp insercoes insercoes-plano
cp programa programa-plano

for modo in plano -u; do
    caso=ida-e-volta-$modo
    opcoes=()
    [ $modo = -u ] && opcoes=(-u)
    rm -f g
    cat "insercoes-$modo" <(printf '0\n') | "$carrega" "${opcoes[@]}" -s g >/dev/null 2>erros
    status=$?
    [ "$status" = 0 ] || falha "the first save: exit status $status: $(tail -1 erros)"
    n=$(grep -c . <(grep -a 'entradas salvas$' erros))
    [ "$n" = 1 ] || falha "the first save: $(cat -A erros | tail -2)"
    total=$(tail -1 erros | sed 's/.*: \(.*\) entradas salvas$/\1/')
    cp g g.antes
    printf '5\n0\n' | "$carrega" "${opcoes[@]}" -s g >saida 2>erros
    status=$?
    [ "$status" = 0 ] || falha "the reload: exit status $status"
    confere_erros "$c: g: $total entradas
$c: g: $total entradas salvas"
    cmp -s <(listagem saida) <(listagem "programa-$modo") ||
        falha "the listing after the reload is not the program's after the same insertions"
    cmp -s g g.antes || falha "saved again unchanged, the glossary differs"
    if [ $modo = -u ]; then
        iconv -f UTF-8 -t UTF-8 g >/dev/null 2>&1 || falha "the glossary is not UTF-8"
    fi
done

[ "$falhas" = 0 ] && echo ok
exit "$falhas"
