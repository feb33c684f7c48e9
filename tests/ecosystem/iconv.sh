#!/bin/bash
# The piped script of the manual page for UTF-8 text: iconv on both sides
# turns accented letters into single ISO-8859-1 bytes on the way in and back
# into UTF-8 on the way out.  Without it, a 29-letter accented word is 58
# bytes and refused, which is why the conversion matters.  A letter that
# ISO-8859-1 lacks, such as the euro sign, is transliterated (//TRANSLIT):
# without it iconv stops there and the rest of the script is lost.
# usage: iconv.sh PROGRAM
set -u
prog=$1
export LC_ALL=C.UTF-8
falhas=0
confere() {  # name, text expected somewhere in the output, output
    if [[ $3 != *"$2"* ]]; then
        echo "FAIL $1: expected to find: $2"
        falhas=1
    fi
}

longa=$(printf 'ção%.0s' 1 2 3 4 5 6 7 8 9)õú   # 29 letters
script="1 5€ bolo
1 músculo coração
1 vinte-e-nove $longa
1 trinta ${longa}ê
2 ausente
3 coração
5
0"

tela=$(mktemp)
trap 'rm -f "$tela"' EXIT
iconv -f UTF-8 -t ISO-8859-1//TRANSLIT <<<"$script" | "$prog" | iconv -f ISO-8859-1 -t UTF-8 >"$tela"
status=("${PIPESTATUS[@]}")
[ "${status[*]}" = "0 0 0" ] || { echo "FAIL exit statuses ${status[*]}"; falhas=1; }
saida=$(cat "$tela")
confere "coracao stored" " * A Palavra inserida foi: coração (músculo)" "$saida"
confere "29 accented letters fit" " * A Palavra inserida foi: $longa (vinte-e-nove)" "$saida"
confere "30 do not" " * Palavra com mais de 29 caracteres: operacao cancelada" "$saida"
confere "euro sign spelt out" " * A Palavra inserida foi: bolo (5EUR)" "$saida"
confere "nao on the screen" " O elemento não esta presente na lista" "$saida"
confere "lookup" " * A informacao associada a chave eh: músculo" "$saida"
confere "listing in byte order" " coração (músculo) 
 
 $longa (vinte-e-nove) " "$saida"
if [[ $saida == *"${longa}ê"* ]]; then
    echo "FAIL the 30-letter word was stored"
    falhas=1
fi

# Without //TRANSLIT, iconv fails at the euro sign, on the first line, and
# nothing after it reaches the program.
parado=$(iconv -f UTF-8 -t ISO-8859-1 <<<"$script" 2>/dev/null | "$prog")
[[ $parado != *"A Palavra inserida foi"* ]] ||
    { echo "FAIL iconv without //TRANSLIT passed the euro sign"; falhas=1; }

# The same script unconverted: the long word no longer fits.
cru=$(printf '1 x %s\n0\n' "$longa" | "$prog")
confere "UTF-8 bytes count double" " * Palavra com mais de 29 caracteres: operacao cancelada" "$cru"

[ "$falhas" = 0 ] && echo ok
exit "$falhas"
