#!/bin/bash
# The word-list loader keeping its work (-s): a load, changes typed into the
# dialogue and a save, then a load of what was saved, must give the program's
# own listing after the same insertions and changes, byte for byte; a save
# replaces the file whole or not at all, keeps its permissions, refuses to
# drop lines the user wrote, and says why it failed, the old file intact.
# usage: salva.sh LOADER PROGRAM
. "$(dirname "$0")/carrega_comum.sh" "$1" "$2"
# roda EXPECTED_STATUS INPUT LOADER-ARGUMENTS...: the loader on INPUT, its
# output in saida, its standard error in erros.
roda() {
    local esperado=$1 entrada=$2
    shift 2
    printf '%s\n' "$entrada" | "$carrega" "$@" >saida 2>erros
    local status=$?
    [ "$status" = "$esperado" ] || falha "exit status $status, expected $esperado; stderr: $(cat erros)"
}
# conteudo FILE TEXT: the file holds exactly the printf rendering of TEXT.
conteudo() {
    cmp -s "$1" <(printf "$2") || falha "$1 holds: $(cat -A "$1" | head -5)"
}
# nada_sobra: no temporary file left beside the saved ones.
nada_sobra() {
    local sobras
    sobras=$(find . -name '.*.??????' | head -3)
    [ -z "$sobras" ] || falha "temporary files left: $sobras"
}

# Round trip: load, change, save; load what was saved.
caso=ida-e-volta
printf 'gato felino\ncao canino\nvaca bovino\n' >g
mudancas='1 ovino ovelha 2 cao 4 gato bichano 1 equino cavalo'
roda 0 "$mudancas 0" -s g g
confere_erros "$c: g: 3 entradas
$c: g: 4 entradas salvas"
conteudo g 'cavalo equino\ngato bichano\novelha ovino\nvaca bovino\n'
printf '1 felino gato 1 canino cao 1 bovino vaca %s 5 0' "$mudancas" | "$prog" >programa
roda 0 '5 0' g
cmp -s <(listagem saida) <(listagem programa) || falha "the listing after the reload is not the program's"
# Saved again unchanged, byte for byte the same.
roda 0 0 -s g2 g
cmp -s g g2 || falha "a second save differs"
nada_sobra

# A UTF-8 list stays UTF-8 both ways, in the program's key order, whatever
# the terminal speaks (here ISO-8859-1).
caso=ida-e-volta-utf8
printf 'p\303\243o trigo\nma\303\247\303\243 fruta\ncora\303\247\303\243o m\303\272sculo\n' >u
roda 0 "$(printf '1 doce a\347\372car 0')" -s u u
conteudo u 'a\303\247\303\272car doce\ncora\303\247\303\243o m\303\272sculo\nma\303\247\303\243 fruta\np\303\243o trigo\n'
roda 0 '0' --utf8 --salva=u2 u  # a new file: the terminal's encoding
cmp -s u u2 || falha "a second save differs"

# No list and a file that does not exist: a new glossary, with the
# permissions that the umask gives; once it exists, it is the list.
caso=glossario-novo
(umask 027 && roda 0 '1 felino gato 0' -s novo && [ "$falhas" = 0 ]) || falhas=1
conteudo novo 'gato felino\n'
[ "$(stat -c %a novo)" = 640 ] || falha "mode $(stat -c %a novo), expected 640 under umask 027"
chmod 604 novo
roda 0 '1 canino cao 0' -s novo
confere_erros "$c: novo: 1 entrada
$c: novo: 2 entradas salvas"
conteudo novo 'cao canino\ngato felino\n'
[ "$(stat -c %a novo)" = 604 ] || falha "mode $(stat -c %a novo), expected 604 kept"
# Through a link, the file it names is replaced, and the link stays.
ln -s novo elo
roda 0 '1 bovino vaca 0' -s elo
[ -L elo ] || falha "the link was replaced"
conteudo novo 'cao canino\ngato felino\nvaca bovino\n'

# Saving over a list would drop its comments and refused lines: refused
# before the dialogue, unless --descarta.
caso=descarta
printf '# bichos\ngato felino\nvaca\n' >com-comentario
cp com-comentario antes
roda 2 '0' -s com-comentario com-comentario
[ -s saida ] && falha "the dialogue started"
[ "$(tail -1 erros)" = "$c: com-comentario: -s gravaria sobre esta lista sem as linhas 1, 3 (comentarios ou ignoradas); para gravar assim mesmo, use --descarta" ] ||
    falha "stderr: $(cat erros)"
cmp -s com-comentario antes || falha "the list changed"
roda 0 '0' com-comentario --descarta -s com-comentario
conteudo com-comentario 'gato felino\n'

# What cannot be saved is said before the dialogue, status 2.
mkdir pasta
caso=alvos
while IFS='|' read -r caso alvo mensagem; do
    roda 2 0 -s "$alvo" g
    [ -s saida ] && falha "the dialogue started"
    confere_erros "$mensagem"
done <<EOF
pasta|pasta|$c: pasta: e uma pasta; -s pede um arquivo
dispositivo|/dev/null|$c: /dev/null: nao e um arquivo comum; -s so grava sobre um arquivo comum
sem-pasta|nenhuma/g|$c: nenhuma/g: nao podera ser salvo: nao existe
EOF
if [ "$(id -u)" != 0 ]; then
    caso=pasta-so-de-leitura
    mkdir leitura && cp g leitura/g && chmod 555 leitura
    roda 2 0 -s leitura/g leitura/g
    [ "$(tail -1 erros)" = "$c: leitura/g: nao podera ser salvo: permissao negada" ] || falha "stderr: $(cat erros)"
    chmod 755 leitura
else
    echo "skipped: a read-only folder (root writes anyway)"
fi

# A save that fails after the dialogue: status 1, the reason, the old file
# whole and nothing left beside it.  A file-size limit, then a full device.
awk 'BEGIN { for (i = 0; i < 3000; i++) printf "chave%05d informacao%05d\n", (i * 7919) % 3000, i }' >grande
cp grande grande.antes
caso=limite-de-tamanho
(trap '' XFSZ && ulimit -f 16 && exec "$carrega" -s grande grande </dev/null >/dev/null 2>erros)
status=$?
[ "$status" = 1 ] || falha "exit status $status"
[ "$(tail -1 erros)" = "$c: grande: nao foi salvo: arquivo grande demais; o arquivo fica como estava" ] ||
    falha "stderr: $(cat erros)"
cmp -s grande grande.antes || falha "the old file changed"
nada_sobra

caso=disco-cheio
if unshare -m true 2>/dev/null; then
    mkdir cheio
    # In a mount namespace of its own, the tmpfs is gone with the command.
    unshare -m bash -c '
        mount -t tmpfs -o size=96k tmpfs cheio || exit 77
        cp grande cheio/grande
        dd if=/dev/zero of=cheio/enche bs=1k 2>/dev/null
        "$1" -s cheio/grande cheio/grande </dev/null >/dev/null 2>erros
        echo $? >status
        cmp -s cheio/grande grande.antes && echo intacto >intacto
        ls -A cheio >sobras' _ "$carrega"
    if [ $? = 77 ]; then
        echo "skipped: a full device (no tmpfs can be mounted here)"
    else
        [ "$(cat status)" = 1 ] || falha "exit status $(cat status)"
        [ "$(tail -1 erros)" = "$c: cheio/grande: nao foi salvo: disco cheio; o arquivo fica como estava" ] ||
            falha "stderr: $(cat erros)"
        [ -e intacto ] || falha "the old file changed"
        [ "$(cat sobras)" = "$(printf 'enche\ngrande')" ] || falha "left on the device: $(cat sobras)"
    fi
else
    echo "skipped: a full device (no mount namespace here)"
fi

# A signal during the save: the temporary file goes, the old file stays, and
# the signal ends the loader.  strace holds the save at its fsync meanwhile.
caso=sinal-na-gravacao
if strace -o /dev/null true 2>/dev/null; then
    cp g g.antes
    strace -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=2000000 \
        "$carrega" -s g g </dev/null >/dev/null 2>erros &
    rastreador=$!
    # The file that tells, before the load, that the folder can be written
    # has the same form: the save's comes after the load's summary.
    for _ in $(seq 300); do
        grep -q entradas erros && [ -n "$(find . -name '.g.??????')" ] && break
        sleep 0.1
    done
    kill -TERM "$(pgrep -P $rastreador)"
    wait $rastreador
    status=$?
    [ "$status" = 143 ] || falha "exit status $status, expected 143"
    confere_erros "$c: g: 4 entradas"
    cmp -s g g.antes || falha "the file changed"
    nada_sobra
else
    echo "skipped: a signal during the save (no strace here)"
fi

# A dialogue that failed saves nothing over the file: the map goes to the
# recovery file beside it.
caso=dialogo-falhou
cp g g.antes
printf '1 x y 0\n' | "$carrega" -s g g >/dev/full 2>erros
status=$?
[ "$status" = 1 ] || falha "exit status $status"
confere_erros "$c: g: 4 entradas
dicionario: erro de escrita na saida padrao
$c: g: nao foi salvo, pois o dialogo terminou com erro; o mapa ficou em g.recuperado; para retoma-lo: mv g.recuperado g"
cmp -s g g.antes || falha "the file changed"
cmp -s g.recuperado g || falha "the recovery file is not the map"
rm g.recuperado

[ "$falhas" = 0 ] && echo ok
exit "$falhas"
