#!/bin/bash
# The word-list loader on a table of lists.  For each list: the entries
# that must reach the map, in list order, and the exact standard error.
# What the loader writes before the first prompt must be the program's own
# banner and menu, and a listing typed after the load must be byte for byte
# the program's listing after exactly those insertions: the same map, built
# by the same insertions in the same order.  Then the statuses, the options,
# signals during a load and memory running out.
# usage: carrega.sh LOADER PROGRAM
. "$(dirname "$0")/carrega_comum.sh" "$1" "$2"

l29=abcdefghijklmnopqrstuvwxyzabc # 29 bytes
l30=${l29}d
i='; linha ignorada'
duas='esperadas 2 (chave informacao)'
# Before the first prompt: the banner and the menu, nothing of the load.
"$prog" </dev/null >inicio

# esperada SCRIPT: what the loader must write for "5 0" after a load, given
# the program's script of the same insertions: the program's start, then its
# listing and what follows it.
esperada() {
    printf '%s 5 0\n' "$1" | "$prog" >completa
    { cat inicio; listagem completa; } >esperada
}
# script_de ENTRIES: the program's insertions for "chave informacao" lines.
script_de() {
    local chave informacao script=
    while read -r chave informacao; do
        [ -n "$chave" ] && script+="1 $informacao $chave "
    done <<<"$1"
    printf '%s' "$script"
}

# caso NAME LIST-BYTES ENTRIES STDERR [OPTION...]
#   LIST-BYTES as printf's format; ENTRIES "chave informacao" lines;
#   STDERR exact, "lista" being the list's name; LISTA among the options
#   places the list there, else it comes last.
caso() {
    caso=$1
    printf "$2" >lista
    local entradas=$3 mensagens=$4
    shift 4
    # The list goes where LISTA stands among the options, else after them.
    local argumentos=() a
    for a; do
        argumentos+=("${a/#LISTA/lista}")
    done
    [[ " $* " == *" LISTA "* ]] || argumentos+=(lista)
    esperada "$(script_de "$entradas")"
    printf '5\n0\n' | "$carrega" "${argumentos[@]}" >saida 2>erros
    local status=$?
    [ "$status" = 0 ] || falha "exit status $status"
    cmp -s saida esperada || falha "the dialogue is not that of: $(script_de "$entradas")5 0"
    confere_erros "$mensagens"
}

caso brancas 'gato felino\n\n   \n\t\ncao canino\n\n' \
    'gato felino
cao canino' "$c: lista: 2 entradas"
caso comentarios '# gato felino\n   # cao\ngato felino\n#\n' 'gato felino' "$c: lista: 1 entrada"
caso uma-palavra 'gato\ncao canino\n' 'cao canino' \
    "$c: lista:1: 1 palavra, $duas$i: gato
$c: lista: 1 entrada, 1 linha ignorada"
caso tres-palavras 'gato felino bichano\ncao canino\n' 'cao canino' \
    "$c: lista:1: 3 palavras, $duas$i: gato felino bichano
$c: lista: 1 entrada, 1 linha ignorada"
caso 29-bytes "$l29 $l29\nb a\n" "$l29 $l29
b a" "$c: lista: 2 entradas"
caso 30-bytes "$l30 a\nb $l30\n$l29 c\n" "$l29 c" \
    "$c: lista:1: chave com 30 bytes, mais de 29$i: $l30 a
$c: lista:2: informacao com 30 bytes, mais de 29$i: b $l30
$c: lista: 1 entrada, 2 linhas ignoradas"
# Keys that the menu would take for options: 0 must not end the dialogue,
# 5 must not list.
caso chaves-0-e-5 '0 zero\n5 cinco\n1 um\ngato felino\n' \
    '0 zero
5 cinco
1 um
gato felino' "$c: lista: 4 entradas"
caso repetidas 'gato felino\ncao canino\ngato bichano\n' \
    'gato felino
cao canino' \
    "$c: lista:3: chave repetida, fica a primeira (felino)$i: gato bichano
$c: lista: 2 entradas, 1 linha ignorada"
caso crlf 'gato felino\r\ncao canino\r\n\r\nvaca\r\n' \
    'gato felino
cao canino' \
    "$c: lista:4: 1 palavra, $duas$i: vaca
$c: lista: 2 entradas, 1 linha ignorada"
caso tabulacoes 'gato\tfelino\n\tcao \t canino \n' \
    'gato felino
cao canino' "$c: lista: 2 entradas"
# The program takes these bytes for blanks: so must the loader.  The report
# shows them as ?, the line staying one line.
caso outros-brancos 'a\vb c\nd\0e f\ng\fh\n' 'g h' \
    "$c: lista:1: 3 palavras, $duas$i: a?b c
$c: lista:2: 3 palavras, $duas$i: d?e f
$c: lista: 1 entrada, 2 linhas ignoradas"
caso sem-fim-de-linha 'gato felino\ncao canino' \
    'gato felino
cao canino' "$c: lista: 2 entradas"
caso vazia '' '' "$c: lista: 0 entradas"
caso so-comentarios '# nada\n\n' '' "$c: lista: 0 entradas"
# A long refused line is quoted in part.
caso citacao-longa "um $(printf 'x%.0s' {1..120})\ngato felino\n" 'gato felino' \
    "$c: lista:1: informacao com 120 bytes, mais de 29$i: um $(printf 'x%.0s' {1..97})...
$c: lista: 1 entrada, 1 linha ignorada"

# Encodings, read from each list, at an ISO-8859-1 terminal (the C locale):
# ISO-8859-1 as it stands; UTF-8 converted, a letter that ISO-8859-1 lacks
# transliterated, the summary naming the list's encoding and the reports
# quoting in the terminal's.
caso latin1 'p\343o trigo\n' "p$(printf '\343')o trigo" "$c: lista: 1 entrada"
caso utf8 'p\303\243o trigo\npre\303\247o 5\342\202\254\np\303\243o broa\n' \
    "p$(printf '\343')o trigo
pre$(printf '\347')o 5EUR" \
    "$c: lista:2: a conversao para ISO-8859-1 muda a linha: pre$(printf '\347')o 5? fica pre$(printf '\347')o 5EUR
$c: lista:3: chave repetida, fica a primeira (trigo)$i: p$(printf '\343')o broa
$c: lista: 2 entradas (UTF-8), 1 linha ignorada, 1 linha mudada pela conversao"
# At a UTF-8 terminal the changed line is quoted as the list has it.
caso utf8-terminal-utf8 'pre\303\247o 5\342\202\254\n' "preço 5EUR" \
    "$c: lista:1: a conversao para ISO-8859-1 muda a linha: preço 5€ fica preço 5EUR
$c: lista: 1 entrada, 1 linha mudada pela conversao" -u
caso utf8-29-letras "$(printf '\303\247%.0s' {1..29}) cheia\n$(printf '\303\247%.0s' {1..30}) demais\n" \
    "$(printf '\347%.0s' {1..29}) cheia" \
    "$c: lista:2: chave com 30 bytes, mais de 29$i: $(printf '\347%.0s' {1..30}) demais
$c: lista: 1 entrada (UTF-8), 1 linha ignorada"
# The limit holds after the conversion: ten euro signs spell 30 letters.
caso utf8-soletrada-longa "$(printf '\342\202\254%.0s' {1..10}) dez\n$(printf '\342\202\254%.0s' {1..9}) nove\n" \
    "$(printf 'EUR%.0s' {1..9}) nove" \
    "$c: lista:1: chave com 30 bytes, mais de 29$i: $(printf 'EUR%.0s' {1..10}) dez
$c: lista:2: a conversao para ISO-8859-1 muda a linha: $(printf '?%.0s' {1..9}) nove fica $(printf 'EUR%.0s' {1..9}) nove
$c: lista: 1 entrada (UTF-8), 1 linha ignorada, 1 linha mudada pela conversao"
caso utf8-de-dois-bytes 'p\303\243o trigo\nma\303\247\303\243 fruta\n' \
    "p$(printf '\343')o trigo
ma$(printf '\347\343') fruta" "$c: lista: 2 entradas (UTF-8)"
# A UTF-8 list with a line that is not: that line refused, by its number.
caso misturada 'gato felino\np\303\243o trigo\nma\347\343 fruta\n' \
    "gato felino
p$(printf '\343')o trigo" \
    "$c: lista:3: nao e texto UTF-8$i: ma$(printf '\347\343') fruta
$c: lista: 2 entradas (UTF-8), 1 linha ignorada"
# A byte-order mark is no part of the first key; it says UTF-8.
caso bom '\357\273\277gato felino\n' 'gato felino' "$c: lista: 1 entrada (UTF-8)"
caso bom-u '\357\273\277gato felino\n' 'gato felino' "$c: lista: 1 entrada" -u
# Options anywhere before --: -u makes the terminal the list's encoding.
caso opcao-depois '\357\273\277gato felino\n' 'gato felino' "$c: lista: 1 entrada" LISTA -u
# Past a few dozen reports, the rest are counted.
caso muitas "$(for n in {1..45}; do printf 'x%s\\n' $n; done)gato felino\n" 'gato felino' \
    "$(for n in {1..40}; do echo "$c: lista:$n: 1 palavra, $duas$i: x$n"; done)
$c: lista: 1 entrada, 45 linhas ignoradas (so as 40 primeiras mostradas)"

# Several lists, in order, a key repeated across them.
printf 'gato felino\n' >um
printf 'cao canino\ngato bichano\n' >dois
caso=duas-listas
esperada '1 felino gato 1 canino cao'
printf '5\n0\n' | "$carrega" um dois >saida 2>erros
cmp -s saida esperada || falha "the dialogue of two lists"
confere_erros "$c: um: 1 entrada
$c: dois:2: chave repetida, fica a primeira (felino)$i: gato bichano
$c: dois: 1 entrada, 1 linha ignorada"

# A list large enough for the loader to walk the map ahead for several keys
# at once before storing them, with a repeated key, a refused line and a
# comment among them: the same map, the reports in the list's order.
caso=grande
awk 'BEGIN {
    for (i = 0; i < 100000; i++) {
        if (i == 60000) print "k000000 outra"
        if (i == 70000) print "sozinha"
        if (i == 90000) print "# comentario"
        printf "k%06d i%d\n", (i * 7919) % 100000, i
    }
}' >grande
awk '!/^#/ && NF == 2 && !visto[$1]++ { printf "1 %s %s\n", $2, $1 }' grande >grande.script
esperada "$(cat grande.script)"
printf '5\n0\n' | "$carrega" grande >saida 2>erros
cmp -s saida esperada || falha "the dialogue is not that of the list's insertions"
confere_erros "$c: grande:60001: chave repetida, fica a primeira (i0)$i: k000000 outra
$c: grande:70002: 1 palavra, $duas$i: sozinha
$c: grande: 100 000 entradas, 2 linhas ignoradas"
rm grande grande.script

# What stops the loader with status 2 before the dialogue: standard output
# stays empty, and standard error ends with the line given.
mkdir pasta
ln -s laco laco
printf 'gato felino bichano\ncao\n' >nada-carrega
printf '\377\376g\0a\0t\0o\0' >utf16le
printf '\376\377\0g\0a\0t\0o' >utf16be
printf 'g\0a\0t\0o\0 \0f\0\n\0' >utf16-sem-marca
while IFS='|' read -r caso argumentos mensagem; do
    printf '0\n' | "$carrega" $argumentos >saida 2>erros
    status=$?
    [ "$status" = 2 ] || falha "exit status $status, expected 2"
    [ -s saida ] && falha "the dialogue started"
    [ "$(tail -1 erros)" = "$mensagem" ] || falha "standard error ends: $(tail -1 erros), not: $mensagem"
done <<EOF
ausente|um ausente|$c: ausente: nao existe
pasta|pasta|$c: pasta: e uma pasta, nao uma lista
ilegivel|laco um|$c: laco: nao pode ser lida: links simbolicos em laco
nada-carrega|um nada-carrega|$c: nada-carrega: nenhuma linha pode ser carregada; o dicionario nao comeca
utf16le|utf16le|$c: utf16le: e texto UTF-16, que nao e lido; converta-a com iconv -f UTF-16 -t UTF-8
utf16be|-u utf16be|$c: utf16be: e texto UTF-16, que nao e lido; converta-a com iconv -f UTF-16 -t UTF-8
utf16-sem-marca|utf16-sem-marca|$c: utf16-sem-marca: e texto UTF-16, que nao e lido; converta-a com iconv -f UTF-16 -t UTF-8
opcao-desconhecida|um -x|uso: dicionario-carrega [-u | -l] [-s ARQUIVO [--descarta]] [--] [LISTA...]
opcao-longa-desconhecida|--utf-8 um|uso: dicionario-carrega [-u | -l] [-s ARQUIVO [--descarta]] [--] [LISTA...]
s-sem-arquivo|um -s|uso: dicionario-carrega [-u | -l] [-s ARQUIVO [--descarta]] [--] [LISTA...]
salva-vazio|--salva= um|uso: dicionario-carrega [-u | -l] [-s ARQUIVO [--descarta]] [--] [LISTA...]
s-duas-vezes|-s um -s dois|uso: dicionario-carrega [-u | -l] [-s ARQUIVO [--descarta]] [--] [LISTA...]
depois-de-traco-traco|-- -u|$c: -u: nao existe
EOF
caso=ajuda
"$carrega" um -h >saida 2>erros
[ $? = 0 ] && [ ! -s erros ] && grep -q '^  -s, --salva ARQUIVO' saida || falha "-h: $(cat saida erros)"

# The exit status is the dialogue's: 1 when its output cannot be written,
# on a full device or closed.
for caso in saida-cheia saida-fechada; do
    if [ $caso = saida-cheia ]; then
        printf '0\n' | "$carrega" um >/dev/full 2>erros
    else
        printf '0\n' | "$carrega" um >&- 2>erros
    fi
    status=$?
    [ "$status" = 1 ] || falha "exit status $status, expected the program's 1"
    confere_erros "$c: um: 1 entrada
dicionario: erro de escrita na saida padrao"
done

# A reader that goes away: SIGPIPE ends the loader as it ends the program,
# with nothing on standard error past the load's summary.
caso=leitor-some
for n in $(seq 3000); do printf '5\n'; done >listagens
"$carrega" um <listagens 2>erros | head -c 10 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" = 141 ] || falha "exit status $status, expected 141 (SIGPIPE)"
confere_erros "$c: um: 1 entrada"

# A closed standard input is an empty one: the load, then the end of input.
caso=entrada-fechada
"$carrega" um <&- >saida 2>/dev/null
status=$?
[ "$status" = 0 ] || falha "exit status $status"
cmp -s saida inicio || falha "the dialogue is not the program's on an empty input"

# A signal during a load (here, a list that never ends) ends the loader at
# once, as the signal does by default, with nothing written.  Job control
# keeps SIGINT for the background loader; the shell's reports of the jobs
# are left out.
exec 3>&2 2>/dev/null
set -m
mkfifo sem-fim
for sinal in INT HUP TERM; do
    caso=sinal-$sinal
    sleep 30 >sem-fim &
    escritor=$!
    "$carrega" sem-fim </dev/null >saida 2>erros &
    pid=$!
    sleep 0.3
    kill -s $sinal $pid
    wait $pid
    status=$?
    kill $escritor 2>/dev/null
    wait $escritor 2>/dev/null
    [ "$status" = $((128 + $(kill -l $sinal))) ] || falha "exit status $status"
    [ -s saida ] || [ -s erros ] && falha "output: $(cat saida erros)"
done
set +m
exec 2>&3 3>&-

# Memory running out during a load: the program's message and status 1.
# AddressSanitizer reserves far more address space than such a limit.
caso=memoria
if ldd "$carrega" 2>/dev/null | grep -q libasan; then
    echo "skipped: memory exhaustion (AddressSanitizer build)"
elif command -v prlimit >/dev/null; then
    awk 'BEGIN { for (i = 0; i < 1500000; i++) printf "k%08d i\n", i }' >enorme
    prlimit --as=$((64 * 1024 * 1024)) "$carrega" enorme </dev/null >saida 2>erros
    status=$?
    [ "$status" = 1 ] || falha "exit status $status"
    confere_erros "dicionario: memoria insuficiente"
    rm enorme
fi

[ "$falhas" = 0 ] && echo ok
exit "$falhas"
