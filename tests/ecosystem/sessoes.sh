#!/bin/bash
# Sessions with -s that do not end as planned: cut short by a signal, an
# error or memory running out, the map goes to g.recuperado and the file
# stays as it was; a second session on the file is locked out; a file
# changed under a session is never overwritten; a save is not cut short by
# a signal, once its rename is done.
# usage: sessoes.sh LOADER PROGRAM
. "$(dirname "$0")/carrega_comum.sh" "$1" "$2"
# Background jobs keep SIGINT and SIGQUIT, and the shell's reports of them
# are left out.
if env --default-signal=INT true 2>/dev/null; then
    padrao=(env --default-signal=INT,QUIT)
else
    padrao=()
fi
exec 4>&2 2>/dev/null

# abre ARGUMENTS...: a session whose input the test types through fd 3; its
# output in saida, its standard error in erros, its process in pid.
abre() {
    rm -f fila
    mkfifo fila
    "${padrao[@]}" "$carrega" "$@" <fila >saida 2>erros &
    pid=$!
    exec 3>fila
    espera_menus 1
}
# espera_menus N: until the dialogue has shown its menu N times.
espera_menus() {
    local _
    for _ in $(seq 200); do
        [ "$(grep -o 'Opcao:' saida 2>/dev/null | wc -l)" -ge "$1" ] && return
        sleep 0.05
    done
    falha "the dialogue did not show its menu $1 times"
}
# fecha: ends the session's input and waits for it; its status in status.
fecha() {
    exec 3>&-
    wait "$pid"
    status=$?
}
# nada_escondido: no temporary file nor lock left.
nada_escondido() {
    local sobras
    sobras=$(find . -name '.*' ! -name . | head -3)
    [ -z "$sobras" ] || falha "left behind: $sobras"
}
conteudo() {
    cmp -s "$1" <(printf "$2") || falha "$1 holds: $(cat -A "$1" | head -5)"
}

# A signal during the dialogue: the map as it stands goes to the recovery
# file, g stays as it was, and the signal ends the loader as it would have.
for sinal in TERM HUP INT QUIT; do
    caso=sinal-no-dialogo-$sinal
    if [ ${#padrao[@]} = 0 ] && [ $sinal = INT -o $sinal = QUIT ]; then
        echo "skipped: SIG$sinal (no env --default-signal)" >&4
        continue
    fi
    printf 'gato felino\n' >g
    rm -f g.recuperado
    abre -s g
    echo '1 bovino vaca' >&3
    espera_menus 2
    kill -s $sinal $pid
    fecha
    [ "$status" = $((128 + $(kill -l $sinal))) ] || falha "exit status $status"
    confere_erros "$c: g: 1 entrada
$c: g: nao foi salvo, pois o dialogo foi interrompido (SIG$sinal); o mapa ficou em g.recuperado; para retoma-lo: mv g.recuperado g"
    conteudo g 'gato felino\n'
    conteudo g.recuperado 'gato felino\nvaca bovino\n'
    nada_escondido
done

# The next session says so, with the date; the map comes back as it says.
caso=recuperacao-anunciada
printf '0\n' | "$carrega" -s g >saida 2>erros
[ "$(head -1 erros)" = "$c: g: ha um mapa recuperado em g.recuperado, de $(date -r g.recuperado '+%Y-%m-%d %H:%M'); para retoma-lo: mv g.recuperado g" ] ||
    falha "stderr: $(cat erros)"
mv g.recuperado g
conteudo g 'gato felino\nvaca bovino\n'

# Without -s, nothing changes: no file is written.
caso=sinal-sem-s
abre g
kill -s TERM $pid
fecha
[ "$status" = 143 ] || falha "exit status $status"
[ ! -e g.recuperado ] || falha "a recovery file without -s"

# A signal the caller ignored stays ignored, in the dialogue and in the load.
caso=sinal-ignorado-no-dialogo
rm -f fila && mkfifo fila
(trap '' TERM && exec "$carrega" -s g <fila >saida 2>erros) &
pid=$!
exec 3>fila
espera_menus 1
kill -s TERM $pid
echo '1 equino cavalo 0' >&3
fecha
[ "$status" = 0 ] || falha "exit status $status"
conteudo g 'cavalo equino\ngato felino\nvaca bovino\n'
caso=sinal-ignorado-na-carga
rm -f fila && mkfifo fila
(trap '' HUP && exec "$carrega" fila </dev/null >saida 2>erros) &
pid=$!
sleep 0.3
kill -s HUP $pid
printf 'gato felino\n' >fila
wait $pid
status=$?
[ "$status" = 0 ] || falha "exit status $status"
confere_erros "$c: fila: 1 entrada"

# A read error in the dialogue (standard input is a folder) and memory
# running out: the map goes to the recovery file, status 1.
caso=erro-de-leitura
printf 'gato felino\n' >g
"$carrega" -s g <. >saida 2>erros
status=$?
[ "$status" = 1 ] || falha "exit status $status"
confere_erros "$c: g: 1 entrada
dicionario: erro de leitura na entrada padrao
$c: g: nao foi salvo, pois o dialogo terminou com erro; o mapa ficou em g.recuperado; para retoma-lo: mv g.recuperado g"
conteudo g.recuperado 'gato felino\n'
rm g.recuperado
caso=memoria
if ldd "$carrega" 2>/dev/null | grep -q libasan; then
    echo "skipped: memory exhaustion (AddressSanitizer build)" >&4
elif command -v prlimit >/dev/null; then
    awk 'BEGIN { for (i = 0; i < 3000000; i++) printf "1 i%d k%07d\n", i, (i * 7919) % 3000017 }' |
        prlimit --as=$((40 * 1024 * 1024)) "$carrega" -s g >saida 2>erros
    status=$?
    [ "$status" = 1 ] || falha "exit status $status"
    confere_erros "$c: g: 1 entrada
$c: g: nao foi salvo, pois a memoria acabou; o mapa ficou em g.recuperado; para retoma-lo: mv g.recuperado g
dicionario: memoria insuficiente"
    conteudo g 'gato felino\n'
    # Every insertion the dialogue confirmed is there, and nothing else.
    confirmadas=$(grep -o 'Insercao realizada' saida | wc -l)
    [ "$confirmadas" -gt 1000 ] || falha "only $confirmadas insertions before memory ran out"
    [ "$(wc -l <g.recuperado)" = $((confirmadas + 1)) ] ||
        falha "$(wc -l <g.recuperado) entries recovered after $confirmadas insertions"
    rm g.recuperado
fi

# The lock: a second session on the file, by its name or through a link, is
# refused before its dialogue while the first runs, and welcome after.
caso=trava
printf 'gato felino\n' >g
ln -sf g elo
abre -s g
for nome in g elo; do
    printf '0\n' | "$carrega" -s $nome >saida2 2>erros2
    s=$?
    [ "$s" = 2 ] || falha "second session on $nome: exit status $s"
    [ -s saida2 ] && falha "the second session's dialogue started"
    [ "$(cat erros2)" = "$c: $nome: o glossario esta em uso por outra sessao; termine-a antes" ] ||
        falha "stderr: $(cat erros2)"
done
echo '1 bovino vaca 0' >&3
fecha
[ "$status" = 0 ] || falha "exit status $status"
printf '1 equino cavalo 0\n' | "$carrega" -s g >/dev/null 2>erros2 || falha "after the first: $(cat erros2)"
conteudo g 'cavalo equino\ngato felino\nvaca bovino\n'
rm elo
nada_escondido

# Eight sessions at once, each adding a key: each either saved its change,
# kept by every later session, or was refused.
caso=oito-sessoes
printf 'gato felino\n' >g
for i in 1 2 3 4 5 6 7 8; do
    (printf '1 i%d k%d 0\n' $i $i | "$carrega" -s g >/dev/null 2>erros.$i; echo $? >status.$i) &
done
wait
for i in 1 2 3 4 5 6 7 8; do
    case $(cat status.$i) in
    0) grep -qx "k$i i$i" g || falha "session $i saved, its change is gone" ;;
    2) grep -q 'em uso por outra sessao' erros.$i || falha "session $i: $(cat erros.$i)" ;;
    *) falha "session $i: exit status $(cat status.$i)" ;;
    esac
done
rm status.* erros.*
nada_escondido

# A file changed under the session, however it changed, is not
# overwritten: the map goes beside it, and the message names both.
while IFS='|' read -r caso mudanca; do
    printf 'gato felino\n' >g
    rm -f g.recuperado
    abre -s g
    eval "$mudanca"
    cp -P g g.mudado 2>/dev/null || rm -f g.mudado
    echo '1 bovino vaca 0' >&3
    fecha
    [ "$status" = 1 ] || falha "exit status $status"
    [ "$(tail -1 erros)" = "$c: g: nao foi salvo, pois mudou depois de carregado; o mapa ficou em g.recuperado; compare os dois antes de ficar com um" ] ||
        falha "stderr: $(cat erros)"
    if [ -e g.mudado ]; then cmp -s g g.mudado || falha "the changed file was overwritten"; fi
    [ -e g.mudado ] || [ ! -e g ] || falha "the removed file came back"
    conteudo g.recuperado 'gato felino\nvaca bovino\n'
    rm -f g.mudado
done <<'EOF'
acrescentado|printf 'cao canino\n' >>g
trocado|printf 'gato felino\n' >g.novo && touch -d '2000-01-01' g.novo && mv g.novo g
mesmo-tamanho|printf 'gato bichan\n' >g && touch -d '2001-01-01' g
removido|rm g
EOF
rm -f g.recuperado

# The mode is read when the file is saved: a chmod during the session stays.
caso=chmod-na-sessao
printf 'gato felino\n' >g
chmod 644 g
abre -s g
chmod 600 g
echo 0 >&3
fecha
[ "$status" = 0 ] || falha "exit status $status"
[ "$(stat -c %a g)" = 600 ] || falha "mode $(stat -c %a g), expected 600"

# During the save, no signal but SIGKILL leaves the temporary file: strace
# holds the save at its fsync while the signal comes.  SIGXFSZ is ignored
# there, so the write fails with its reason.
awk 'BEGIN { for (i = 0; i < 3000; i++) printf "chave%05d informacao%05d\n", (i * 7919) % 3000, i }' >g
cp g g.antes
# segura_fsync N SIGNAL: a save of g held at its Nth fsync (1, the file; 2,
# its folder), SIGNAL sent meanwhile; the loader's status in status.  The
# leak check of a sanitized build cannot run under strace.
export ASAN_OPTIONS=detect_leaks=0
segura_fsync() {
    strace -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=1500000:when=$1 \
        "${padrao[@]}" "$carrega" -s g g </dev/null >/dev/null 2>erros &
    local rastreador=$! _
    # The file that tells, before the load, that the folder can be written
    # has the same form as the save's, which comes after the load's summary.
    for _ in $(seq 300); do
        if [ "$1" = 1 ]; then
            grep -q entradas erros && [ -n "$(find . -name '.g.??????')" ] && break
        else
            cmp -s g g.antes || break
        fi
        sleep 0.05
    done
    sleep 0.1
    kill -s "$2" "$(pgrep -P $rastreador)"
    wait $rastreador
    status=$?
}
if strace -o /dev/null true 2>/dev/null && [ ${#padrao[@]} != 0 ]; then
    for sinal in TERM QUIT INT HUP USR1 ALRM; do
        caso=sinal-na-gravacao-$sinal
        segura_fsync 1 $sinal
        [ "$status" = $((128 + $(kill -l $sinal))) ] || falha "exit status $status"
        cmp -s g g.antes || falha "the file changed"
        nada_escondido
    done
    # After the rename, the file is saved: the outcome is success.
    caso=sinal-depois-do-rename
    segura_fsync 2 TERM
    [ "$status" = 0 ] || falha "exit status $status"
    [ "$(tail -1 erros)" = "$c: g: 3 000 entradas salvas" ] || falha "stderr: $(cat erros)"
    nada_escondido
    # A rename that fails: status 1, the reason, nothing left; the map goes
    # to the recovery file where that can be written, and only there.
    caso=rename-falha
    cp g.antes g
    strace -o /dev/null -e trace=rename -e inject=rename:error=EIO \
        "$carrega" -s g g </dev/null >/dev/null 2>erros
    status=$?
    [ "$status" = 1 ] || falha "exit status $status"
    [ "$(tail -1 erros)" = "$c: g: nao foi salvo: erro de entrada e saida; o arquivo fica como estava" ] ||
        falha "stderr: $(cat erros)"
    cmp -s g g.antes || falha "the file changed"
    [ ! -e g.recuperado ] || falha "a recovery file though its rename failed too"
    nada_escondido
    caso=rename-falha-so-no-arquivo
    strace -o /dev/null -e trace=rename -e inject=rename:error=EIO:when=1 \
        "$carrega" -s g g </dev/null >/dev/null 2>erros
    status=$?
    [ "$status" = 1 ] || falha "exit status $status"
    [ "$(tail -2 erros)" = "$c: g: nao foi salvo: erro de entrada e saida; o arquivo fica como estava
$c: g: o mapa ficou em g.recuperado; para retoma-lo: mv g.recuperado g" ] || falha "stderr: $(cat erros)"
    cmp -s g g.antes || falha "the file changed"
    LC_ALL=C sort g.antes | cmp -s - g.recuperado || falha "the recovery file is not the map"
    rm g.recuperado
    nada_escondido
else
    echo "skipped: signals during the save (no strace, or no env --default-signal)" >&4
fi
caso=limite-de-tamanho
cp g.antes g
(ulimit -f 16 && exec "$carrega" -s g g </dev/null >/dev/null 2>erros)
status=$?
[ "$status" = 1 ] || falha "exit status $status"
[ "$(tail -1 erros)" = "$c: g: nao foi salvo: arquivo grande demais; o arquivo fica como estava" ] ||
    falha "stderr: $(cat erros)"
cmp -s g g.antes || falha "the file changed"
nada_escondido
# A file that did not exist is not said to stay as it was.
caso=limite-de-tamanho-novo
(ulimit -f 16 && exec "$carrega" -s novo g </dev/null >/dev/null 2>erros)
status=$?
[ "$status" = 1 ] || falha "exit status $status"
[ "$(tail -1 erros)" = "$c: novo: nao foi salvo: arquivo grande demais" ] || falha "stderr: $(cat erros)"
[ ! -e novo ] || falha "a file was left"
nada_escondido

exec 2>&4 4>&-
[ "$falhas" = 0 ] && echo ok
exit "$falhas"
