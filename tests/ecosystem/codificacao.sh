#!/bin/bash
# The loader's encodings.  The terminal's follows the locale, or -u and -l:
# at a UTF-8 terminal the dialogue must be, byte for byte, the program's
# own converted to UTF-8, what is typed converted the other way as iconv
# converts it.  Each list's is read from the list, from a file as from a
# pipe: the summary names it when it is not the terminal's, the reports
# quote in the terminal's, and a save keeps the list's.
# usage: codificacao.sh LOADER PROGRAM
. "$(dirname "$0")/carrega_comum.sh" "$1" "$2"
i='; linha ignorada'
duas='esperadas 2 (chave informacao)'
para_utf8() { iconv -f ISO-8859-1 -t UTF-8; }
# Before the first prompt: the banner and the menu.
"$prog" </dev/null >inicio

# A piped UTF-8 script against the same script in ISO-8859-1 through the
# program: accented words, one of 29 letters (58 bytes typed) that fits and
# one of 30 that does not, a euro sign and a character beyond the BMP that
# ISO-8859-1 lacks, the program's own 0xE3 in a refusal, a replacement, a
# listing.
longa=$(printf 'ção%.0s' 1 2 3 4 5 6 7 8 9)õú
printf '%s\n' "1 músculo coração" "1 vinte-e-nove $longa" "1 trinta ${longa}ê" \
    "1 5€ bolo" "1 sorriso 😀" "2 ausente" "3 coração" "4 coração órgão" "3 bolo" \
    "5" "0" >script.utf8
iconv -f UTF-8 -t ISO-8859-1//TRANSLIT script.utf8 >script.latin1
"$prog" <script.latin1 | para_utf8 >esperada
caso=script-utf8
LC_ALL=C.UTF-8 "$carrega" <script.utf8 >saida 2>erros
status=$?
[ "$status" = 0 ] || falha "exit status $status"
cmp -s saida esperada || falha "the dialogue is not the program's, converted: $(cmp saida esperada)"
confere_erros ""
# The same script, ISO-8859-1 at an ISO-8859-1 terminal: the program's bytes.
caso=script-latin1
"$prog" <script.latin1 >esperada.latin1
"$carrega" <script.latin1 >saida 2>erros
cmp -s saida esperada.latin1 || falha "the dialogue is not the program's"

# A long script read from a file in blocks of 64 KiB, blanks first so that
# the first block ends inside a character; then one piped in pieces cut
# inside characters.
caso=script-longo
{ printf '%65533s1 ção informação\n' ''
  for n in $(seq 4000); do printf '1 informação%d ção%d\n3 ção%d\n' $n $n $((n / 2)); done
  printf '5\n0\n'; } >longo.utf8
[ "$(head -c 65536 longo.utf8 | tail -c 1 | od -An -tx1)" = " c3" ] || falha "the first block ends elsewhere"
iconv -f UTF-8 -t ISO-8859-1 longo.utf8 | "$prog" | para_utf8 >esperada
LC_ALL=C.UTF-8 "$carrega" <longo.utf8 >saida 2>erros
cmp -s saida esperada || falha "the dialogue is not the program's, converted"
caso=caractere-cortado
printf '1 informa\303\247\303\243o cora\303\247\303\243o 3 cora\303\247\303\243o 0\n' | iconv -f UTF-8 -t ISO-8859-1 |
    "$prog" | para_utf8 >esperada
{ printf '1 informa\303'; sleep 0.3; printf '\247\303\243o cora\303'; sleep 0.3
  printf '\247\303\243o 3 cora\303\247\303\243o 0\n'; } | LC_ALL=C.UTF-8 "$carrega" >saida 2>erros
cmp -s saida esperada || falha "a character cut between two reads: $(tail -c 200 saida)"

# Over a map that outgrows the cache, the dialogue walks ahead in the bytes
# that input holds: converted ones.  A UTF-8 list of accented keys, then
# UTF-8 lookups: what follows the banner must be what the program writes
# after the same insertions, converted.
caso=antevisao
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "k%06d\303\247 i%d\303\243\n", (i * 7919) % 100000, i }' >grande
for n in $(seq 0 37 20000); do printf '3 k%06d\303\247\n4 k%06d\303\247 t\303\272\n' $n $((n + 1)); done >consultas
printf '3 k100000\303\247\n0\n' >>consultas
{ iconv -f UTF-8 -t ISO-8859-1 grande | awk '{ printf "1 %s %s\n", $2, $1 }'
  iconv -f UTF-8 -t ISO-8859-1 consultas; } | "$prog" | para_utf8 >esperada
LC_ALL=C.UTF-8 "$carrega" grande <consultas >saida 2>erros
n=$(($(stat -c %s saida) - $(stat -c %s inicio)))
cmp -s <(tail -c $n saida) <(tail -c $n esperada) || falha "the lookups differ from the program's"
confere_erros "$c: grande: 100 000 entradas"
rm grande consultas

# Who decides: -u and -l over the locale, the last of them given; the help
# says which is in effect and why.  The program's refusal of a removal
# holds its 0xE3, which a UTF-8 terminal sees as C3 A3.
printf '2 ausente 0\n' >remove
"$prog" <remove >remove.latin1
para_utf8 <remove.latin1 >remove.utf8
while IFS='|' read -r caso ambiente opcoes codificacao motivo; do
    env -u LANG -u LC_CTYPE -u LC_ALL $ambiente "$carrega" $opcoes <remove >saida 2>erros
    cmp -s saida remove.$codificacao || falha "the dialogue is not in $codificacao"
    agora=$(env -u LANG -u LC_CTYPE -u LC_ALL $ambiente "$carrega" $opcoes -h | grep '^Agora')
    [ "$agora" = "$motivo" ] || falha "-h ends: $agora, not: $motivo"
done <<EOF2
lc-all-utf8|LC_ALL=C.UTF-8||utf8|Agora o terminal fala UTF-8, pois o locale diz UTF-8.
lc-all-c|LC_ALL=C||latin1|Agora o terminal fala ISO-8859-1, pois o locale diz ANSI_X3.4-1968.
lang-utf8|LANG=C.UTF-8||utf8|Agora o terminal fala UTF-8, pois o locale diz UTF-8.
lc-ctype-sobre-lang|LANG=C.UTF-8 LC_CTYPE=C||latin1|Agora o terminal fala ISO-8859-1, pois o locale diz ANSI_X3.4-1968.
lc-all-sobre-lc-ctype|LC_CTYPE=C.UTF-8 LC_ALL=C||latin1|Agora o terminal fala ISO-8859-1, pois o locale diz ANSI_X3.4-1968.
sem-locale|||latin1|Agora o terminal fala ISO-8859-1, pois o locale diz ANSI_X3.4-1968.
nao-instalado-utf8|LANG=xx_YY.UTF-8||utf8|Agora o terminal fala UTF-8, pois o locale diz xx_YY.UTF-8.
nao-instalado-utf8-minusculo|LC_ALL=xx_YY.utf8||utf8|Agora o terminal fala UTF-8, pois o locale diz xx_YY.utf8.
nao-instalado-latin1|LC_CTYPE=xx_YY.ISO-8859-1||latin1|Agora o terminal fala ISO-8859-1, pois o locale diz xx_YY.ISO-8859-1.
u-sobre-c|LC_ALL=C|-u|utf8|Agora o terminal fala UTF-8, por -u.
utf8-longa|LC_ALL=C|--utf8|utf8|Agora o terminal fala UTF-8, por -u.
l-sobre-utf8|LC_ALL=C.UTF-8|-l|latin1|Agora o terminal fala ISO-8859-1, por -l.
latin1-longa|LC_ALL=C.UTF-8|--latin1|latin1|Agora o terminal fala ISO-8859-1, por -l.
u-depois-de-l|LC_ALL=C|-l -u|utf8|Agora o terminal fala UTF-8, por -u.
l-depois-de-u|LC_ALL=C.UTF-8|-ul|latin1|Agora o terminal fala ISO-8859-1, por -l.
EOF2

# lista NAME LOCALE LIST-BYTES ENTRIES STDERR: the list (printf's format)
# read from a file and then from a pipe at a terminal of LOCALE; the map
# must be that of ENTRIES ("chave informacao" lines in ISO-8859-1) and
# standard error exactly STDERR, "lista" being the list's name.
lista() {
    local nome=$1 local=$2 entradas=$4 mensagens=$5 script= chave informacao
    printf "$3" >lista
    while read -r chave informacao; do
        [ -n "$chave" ] && script+="1 $informacao $chave "
    done <<<"$entradas"
    printf '%s5 0\n' "$script" | "$prog" >completa
    { "$prog" </dev/null; listagem completa; } >esperada
    [ "$local" = C.UTF-8 ] && para_utf8 <esperada >esperada.conv && mv esperada.conv esperada
    for caso in "$nome" "$nome-pipe"; do
        if [ "$caso" = "$nome" ]; then
            printf '5\n0\n' | LC_ALL=$local "$carrega" lista >saida 2>erros
        else
            mv lista arquivo
            mkfifo lista
            cat arquivo >lista &
            printf '5\n0\n' | LC_ALL=$local "$carrega" lista >saida 2>erros
            wait
            rm lista
            mv arquivo lista
        fi
        cmp -s saida esperada || falha "the map is not that of: $script"
        confere_erros "$mensagens"
    done
}
lista latin1-c C 'p\343o trigo\n' "p$(printf '\343')o trigo" "$c: lista: 1 entrada"
lista latin1-utf8 C.UTF-8 'p\343o\ngato felino\n' 'gato felino' \
    "$c: lista:1: 1 palavra, $duas$i: pão
$c: lista: 1 entrada (ISO-8859-1), 1 linha ignorada"
lista utf8-utf8 C.UTF-8 'p\303\243o trigo\n' "p$(printf '\343')o trigo" "$c: lista: 1 entrada"
# Comments neither make a list UTF-8 nor keep it from being.
lista comentario-utf8-em-latin1 C '# cora\303\247\303\243o\np\343o trigo\n' "p$(printf '\343')o trigo" \
    "$c: lista: 1 entrada"
lista comentario-latin1-em-utf8 C '# p\343o\np\303\243o trigo\n' "p$(printf '\343')o trigo" \
    "$c: lista: 1 entrada (UTF-8)"
lista so-comentario-utf8 C.UTF-8 '  # cora\303\247\303\243o\ngato felino\n' 'gato felino' \
    "$c: lista: 1 entrada"
# An overlong form is not UTF-8: alone it leaves the list ISO-8859-1; in a
# UTF-8 list its line is refused, by number.
lista overlong C 'x\300\257 barra\n' "x$(printf '\300\257') barra" "$c: lista: 1 entrada"
lista overlong-em-utf8 C 'p\303\243o trigo\nx\300\257 barra\n' "p$(printf '\343')o trigo" \
    "$c: lista:2: nao e texto UTF-8$i: x$(printf '\300\257') barra
$c: lista: 1 entrada (UTF-8), 1 linha ignorada"
# The line that is not UTF-8 comes first: held until a later one settles it.
lista latin1-antes-do-utf8 C.UTF-8 'gato felino\nma\347\343 fruta\np\303\243o trigo\n' \
    "gato felino
p$(printf '\343')o trigo" \
    "$c: lista:2: nao e texto UTF-8$i: maçã fruta
$c: lista: 2 entradas, 1 linha ignorada"
lista misturada-utf8 C.UTF-8 'cora\303\247\303\243o m\303\272sculo\ncora\347\343o \363rg\343o\n' \
    "cora$(printf '\347\343')o m$(printf '\372')sculo" \
    "$c: lista:2: nao e texto UTF-8$i: coração órgão
$c: lista: 1 entrada, 1 linha ignorada"
# The information kept and the line refused, both accented, quoted in the
# terminal's encoding.
lista repetida-utf8 C.UTF-8 'cora\303\247\303\243o m\303\272sculo\ncora\303\247\303\243o \303\263rg\303\243o\n' \
    "cora$(printf '\347\343')o m$(printf '\372')sculo" \
    "$c: lista:2: chave repetida, fica a primeira (músculo)$i: coração órgão
$c: lista: 1 entrada, 1 linha ignorada"
lista repetida-latin1-utf8 C.UTF-8 'cora\347\343o m\372sculo\ncora\347\343o \363rg\343o\n' \
    "cora$(printf '\347\343')o m$(printf '\372')sculo" \
    "$c: lista:2: chave repetida, fica a primeira (músculo)$i: coração órgão
$c: lista: 1 entrada (ISO-8859-1), 1 linha ignorada"
lista repetida-utf8-c C 'cora\303\247\303\243o m\303\272sculo\ncora\303\247\303\243o \303\263rg\303\243o\n' \
    "cora$(printf '\347\343')o m$(printf '\372')sculo" \
    "$c: lista:2: chave repetida, fica a primeira (m$(printf '\372')sculo)$i: cora$(printf '\347\343')o $(printf '\363')rg$(printf '\343')o
$c: lista: 1 entrada (UTF-8), 1 linha ignorada"

# The same through a pipe that brings the line that settles it later: the
# line before must wait for it.
caso=decidida-depois-pipe
mkfifo cano
{ printf 'gato felino\nma\347\343 fruta\n'; sleep 0.3; printf 'p\303\243o trigo\n'; } >cano &
printf '0\n' | LC_ALL=C.UTF-8 "$carrega" cano >saida 2>erros
wait
confere_erros "$c: cano:2: nao e texto UTF-8$i: maçã fruta
$c: cano: 2 entradas, 1 linha ignorada"
rm cano

# A large ISO-8859-1 list through a pipe, accented from its first line:
# held whole, past a few MiB on disk, then loaded whole, in order.
caso=latin1-grande-pipe
awk 'BEGIN { for (i = 0; i < 600000; i++) printf "k%06d\343 i%d\n", (i * 7919) % 600000, i }' >grande
mkfifo cano
cat grande >cano &
printf '3 k000000\343 3 k599999\343 0\n' | LC_ALL=C "$carrega" cano >saida 2>erros
wait
confere_erros "$c: cano: 600 000 entradas"
[ "$(grep -ao 'eh: i[0-9]*' saida | tr '\n' ' ')" = "eh: i0 eh: i$(awk 'BEGIN { for (i = 0; i < 600000; i++) if ((i * 7919) % 600000 == 599999) print i }') " ] ||
    falha "the lookups give: $(grep -ao 'eh: i[0-9]*' saida | tr '\n' ' ')"
rm cano grande

# Saving: over a list, in the list's encoding; a new file, or one over a
# list of ASCII only, in the terminal's.
caso=salva-latin1-num-terminal-utf8
printf 'p\343o trigo\n' >l
printf '1 doce açúcar 0\n' | LC_ALL=C.UTF-8 "$carrega" -s l >saida 2>erros || falha "status $?"
cmp -s l <(printf 'a\347\372car doce\np\343o trigo\n') || falha "l holds: $(cat -A l)"
while IFS='|' read -r caso local opcoes texto; do
    rm -f novo
    printf "1 doce a\303\247\303\272car 0\n" | iconv -f UTF-8 -t "$([ "$texto" = utf8 ] && echo UTF-8 || echo ISO-8859-1)" |
        LC_ALL=$local "$carrega" $opcoes -s novo >saida 2>erros || falha "status $?"
    if [ "$texto" = utf8 ]; then esperado='a\303\247\303\272car doce\n'; else esperado='a\347\372car doce\n'; fi
    cmp -s novo <(printf "$esperado") || falha "novo holds: $(cat -A novo)"
done <<EOF2
novo-utf8|C.UTF-8||utf8
novo-c|C||latin1
novo-l|C.UTF-8|-l|latin1
novo-u|C|-u|utf8
EOF2
caso=salva-ascii-num-terminal-utf8
printf 'gato felino\n' >a
printf '1 doce açúcar 0\n' | LC_ALL=C.UTF-8 "$carrega" -s a a >saida 2>erros || falha "status $?"
cmp -s a <(printf 'a\303\247\303\272car doce\ngato felino\n') || falha "a holds: $(cat -A a)"

# No list and no -s: the dictionary, empty, with the program's status.
caso=sem-listas
"$carrega" <script.latin1 >saida 2>erros
cmp -s saida esperada.latin1 || falha "the dialogue is not the program's"
printf '0\n' | "$carrega" >/dev/full 2>erros
[ $? = 1 ] || falha "a full output: status not the program's 1"

[ "$falhas" = 0 ] && echo ok
exit "$falhas"
