#!/bin/bash
# The word-list loader on a table of lists.  For each list: the entries
# that must reach the program, in list order, and the messages expected on
# standard error.  The loader's whole output, followed by a listing and
# option 0 typed after the load, must be byte for byte the program's own
# output on a script of exactly those insertions: nothing out of step,
# nothing else stored.
# usage: carrega.sh LOADER PROGRAM
set -u
carrega=$(realpath "$1")
prog=$(realpath "$2")
trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT
cd "$trabalho" || exit 1
falhas=0
falha() {
    echo "FAIL $caso: $*"
    falhas=1
}

l29=abcdefghijklmnopqrstuvwxyzabc # 29 bytes
l30=${l29}d
ignorada='; linha ignorada'
duas='esperadas 2 (chave informacao)'

# caso NAME LIST-BYTES ENTRIES MESSAGES [OPTION]
#   LIST-BYTES as printf's format; ENTRIES "chave informacao" lines;
#   MESSAGES the exact standard error, "lista" being the list's name.
caso() {
    caso=$1
    printf "$2" >lista
    local entradas=$3 mensagens=$4 opcao=${5:-}
    # What the program writes for exactly those insertions, then 5 and 0.
    local script=
    while read -r chave informacao; do
        [ -n "$chave" ] && script+="1 $informacao $chave "
    done <<<"$entradas"
    printf '%s5 0\n' "$script" | "$prog" >esperada
    printf '5\n0\n' | "$carrega" $opcao lista >saida 2>erros
    local status=$?
    [ "$status" = 0 ] || falha "exit status $status"
    cmp -s saida esperada || falha "the dialogue is not that of: ${script}5 0"
    if [ "$(cat erros)" != "$mensagens" ]; then
        falha "messages differ:"
        diff <(echo "$mensagens") erros
    fi
}

caso brancas 'gato felino\n\n   \n\t\ncao canino\n\n' \
    'gato felino
cao canino' ''
caso comentarios '# gato felino\n   # cao\ngato felino\n#\n' 'gato felino' ''
caso uma-palavra 'gato\ncao canino\n' 'cao canino' \
    "dicionario-carrega: lista:1: 1 palavra, $duas$ignorada"
caso tres-palavras 'gato felino bichano\ncao canino\n' 'cao canino' \
    "dicionario-carrega: lista:1: 3 palavras, $duas$ignorada"
caso 29-bytes "$l29 $l29\nb a\n" "$l29 $l29
b a" ''
caso 30-bytes "$l30 a\nb $l30\n$l29 c\n" "$l29 c" \
    "dicionario-carrega: lista:1: chave com 30 bytes, mais de 29$ignorada
dicionario-carrega: lista:2: informacao com 30 bytes, mais de 29$ignorada"
# Keys that the menu would take for options: 0 must not end the program,
# 5 must not list.
caso chaves-0-e-5 '0 zero\n5 cinco\n1 um\ngato felino\n' \
    '0 zero
5 cinco
1 um
gato felino' ''
caso repetidas 'gato felino\ncao canino\ngato bichano\n' \
    'gato felino
cao canino' \
    "dicionario-carrega: lista:3: chave gato repetida, ja carregada de lista:1$ignorada"
caso crlf 'gato felino\r\ncao canino\r\n\r\nvaca\r\n' \
    'gato felino
cao canino' \
    "dicionario-carrega: lista:4: 1 palavra, $duas$ignorada"
caso tabulacoes 'gato\tfelino\n\tcao \t canino \n' \
    'gato felino
cao canino' ''
# The program takes these bytes for blanks: so must the loader.
caso outros-brancos 'a\vb c\nd\0e f\ng\fh\n' 'g h' \
    "dicionario-carrega: lista:1: 3 palavras, $duas$ignorada
dicionario-carrega: lista:2: 3 palavras, $duas$ignorada"
caso sem-fim-de-linha 'gato felino\ncao canino' \
    'gato felino
cao canino' ''
caso vazia '' '' ''
# In ISO-8859-1 as it stands; with -u, converted from UTF-8, and a letter
# that ISO-8859-1 lacks transliterated.
caso latin1 'p\343o trigo\n' "p$(printf '\343')o trigo" ''
caso utf8 'p\303\243o trigo\npre\303\247o 5\342\202\254\n' \
    "p$(printf '\343')o trigo
pre$(printf '\347')o 5EUR" '' -u
caso utf8-29-letras "$(printf '\303\247%.0s' {1..29}) cheia\n" \
    "$(printf '\347%.0s' {1..29}) cheia" '' --utf8

# Several lists, in order, a key repeated across them.
printf 'gato felino\n' >um
printf 'cao canino\ngato bichano\n' >dois
caso=duas-listas
printf '1 felino gato 1 canino cao 5 0' | "$prog" >esperada
printf '5\n0\n' | "$carrega" um dois >saida 2>erros
cmp -s saida esperada || falha "the dialogue of two lists"
[ "$(cat erros)" = "dicionario-carrega: dois:2: chave gato repetida, ja carregada de um:1$ignorada" ] ||
    falha "messages: $(cat erros)"

# A list that cannot be read stops everything before the program starts.
mkdir pasta
printf '\377\n' >invalida
while IFS='|' read -r caso argumentos mensagem; do
    printf '0\n' | "$carrega" $argumentos >saida 2>erros
    status=$?
    [ "$status" = 2 ] || falha "exit status $status, expected 2"
    [ -s saida ] && falha "the program ran"
    grep -qxF "$mensagem" erros || falha "no message '$mensagem' in: $(cat erros)"
done <<'EOF'
ausente|um ausente|dicionario-carrega: ausente: nao pode ser lida
pasta|pasta|dicionario-carrega: pasta: e uma pasta, nao uma lista
nao-utf8|-u invalida|dicionario-carrega: invalida: nao e texto UTF-8: iconv: illegal input sequence at position 0
sem-listas||uso: dicionario-carrega [-u | --utf8] LISTA...
opcao-desconhecida|-x um|dicionario-carrega: opcao desconhecida: -x
EOF

# The exit status is the program's: 1 when its output cannot be written.
caso=saida-cheia
printf '0\n' | "$carrega" um >/dev/full 2>erros
status=$?
[ "$status" = 1 ] || falha "exit status $status, expected the program's 1"
grep -qx 'dicionario: erro de escrita na saida padrao' erros || falha "stderr: $(cat erros)"

# A closed standard input is an empty one: the load, then the end of input.
caso=entrada-fechada
printf '1 felino gato' | "$prog" >esperada
"$carrega" um <&- >saida 2>erros
status=$?
[ "$status" = 0 ] || falha "exit status $status"
cmp -s saida esperada || falha "the dialogue is not that of the load alone"
[ -s erros ] && falha "stderr: $(cat erros)"

# Without a program beside it or on PATH, it says so and starts nothing.
caso=sem-programa
mkdir so
cp "$carrega" so/
PATH=/nenhum /bin/sh so/dicionario-carrega um </dev/null >saida 2>erros
status=$?
[ "$status" = 2 ] || falha "exit status $status, expected 2"
[ "$(cat erros)" = "dicionario-carrega: dicionario: programa nao encontrado" ] || falha "stderr: $(cat erros)"

[ "$falhas" = 0 ] && echo ok
exit "$falhas"
