#!/bin/bash
# The word-list loader on lists that are not what a list should be: devices,
# sockets, its own standard streams, open descriptors, files of NUL bytes,
# UTF-16 without a mark, missing folders, lines that the conversion under -u
# empties or changes, lines whose reports could upset the terminal, and a
# glossary named by -s beside other lists.  Each row of the table gives the
# command, the status, standard error exactly and the files after; then the
# cases that need a pipe, a failing read or another user.
# usage: listas_hostis.sh LOADER PROGRAM
. "$(dirname "$0")/carrega_comum.sh" "$1" "$2"
i='; linha ignorada'
duas='esperadas 2 (chave informacao)'
utf16="e texto UTF-16, que nao e lido; converta-a com iconv -f UTF-16 -t UTF-8"
x97=$(printf 'x%.0s' {1..97})
# pula TEXT: a part that cannot run here is skipped, which fails where every
# tool must be there (DICIONARIO_EXIGE_FERRAMENTAS, as in CI).
pula() {
    echo "skipped: $1"
    if [ -n "${DICIONARIO_EXIGE_FERRAMENTAS:-}" ]; then
        falha "skipped where it must run"
    fi
}

# The lists.  Every file here is checked after each row: only the glossaries
# that a row saves may change.
printf 'gato felino\ncao canino\n' >um
printf 'gato bichano\ncao lobo\n' >repete
printf 'gato felino\ncao canino\nvaca bovino\n' >glossario
printf 'gato bichano\nave pena\n' >extra
ln -s glossario elo-glossario
head -c 70000 /dev/zero >zeros
printf '\0\0\0' >tres-nulos
printf '\347\0a\0o\0 \0a\0\n\0' >utf16le-acento
printf '\0\347\0a\0o\0 \0a\0\n' >utf16be-acento
printf 'g\0a\0' >utf16-4-bytes
printf 'a\0b c\ngato felino\ncao canino\n' >nulo-segundo
printf '\357\273\277' >so-marca
printf '# bichos\n#\n#   \n   # cao\n#\tcerquilha\n#x xis\n## duas\n#\tum dois\ngato felino\n' >comentarios
printf '%s\n' "um $x97" "um $x97   " "um ${x97}y" "u $x97$(printf '\303\243')" "gato felino" >citacoes
printf 'a\177b c d\na\233b c d\na\033[2Jb c d\n' >controles
printf 'a\302\233b c d\n' >controles-u
printf '\342\200\213 gato\ncao \357\273\277\342\201\240\nbolo\342\205\223 x\nc\342\200\213ao canino\n' >vazias-u
printf 'pre\303\247o 5\342\202\254\nmoeda \302\242\n' >mudadas-u
cp mudadas-u mudadas-u-descarta
for n in $(seq 45); do printf 'k%s \342\202\254\n' "$n"; done >muitas-mudadas
{
    for n in $(seq 1000); do printf 'k%04d i\n' "$n"; done
    for n in $(seq 25); do printf '# nota %s\n' "$n"; done
} >perde-muitas
mkdir pasta
if command -v python3 >/dev/null &&
    python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' soquete 2>/dev/null; then
    soquete="soquete|soquete|2||$c: soquete: e um socket, nao uma lista"
else
    pula "a socket as a list (no python3 to make one)"
    soquete=
fi
for f in glossario mudadas-u-descarta; do cp "$f" "$f.antes"; done

# The dialogue's start, before its first prompt, for rows that load.
"$prog" </dev/null >inicio
# esperada SCRIPT: the loader's output for "5 0" after insertions, given as
# the program's script of them.
esperada() {
    printf '%s 5 0\n' "$1" | "$prog" >completa
    { cat inicio; listagem completa; } >esperada
}

# NAME|ARGUMENTS|STATUS|SCRIPT|STDERR
#   The loader runs with ARGUMENTS, descriptor 3 open on the list um, its
#   input "5 0" and its output to the file saida; for status 0 the dialogue
#   must be the program's after SCRIPT, else nothing.  STDERR is printf's
#   %b rendering, exact.
sumario() { sha256sum $(find . -maxdepth 1 -type f ! -name saida ! -name erros \
    ! -name completa ! -name esperada | sort); }
while IFS='|' read -r caso argumentos esperado script mensagens; do
    [ -n "$caso" ] || continue
    antes=$(sumario)
    # shellcheck disable=SC2086 # the arguments are words
    printf '5\n0\n' | "$carrega" $argumentos 3<um >saida 2>erros
    status=$?
    [ "$status" = "$esperado" ] || falha "exit status $status, expected $esperado"
    if [ "$esperado" = 0 ]; then
        esperada "$(printf '%b' "$script")"
        cmp -s saida esperada || falha "the dialogue is not that of: $script 5 0"
    elif [ -s saida ]; then
        falha "the dialogue started"
    fi
    confere_erros "$(printf '%b' "$mensagens")"
    depois=$(sumario)
    case $caso in
    glossario* | mudadas-u-descarta) ;;
    *) [ "$antes" = "$depois" ] || falha "files changed: $(diff <(echo "$antes") <(echo "$depois"))" ;;
    esac
done <<EOF
stdin|/dev/stdin|2||$c: /dev/stdin: e a entrada padrao do dicionario, nao uma lista
fd-0|um /dev/fd/0|2||$c: /dev/fd/0: e a entrada padrao do dicionario, nao uma lista
proc-fd-0|/proc/self/fd/0|2||$c: /proc/self/fd/0: e a entrada padrao do dicionario, nao uma lista
stdout|/dev/stdout|2||$c: /dev/stdout: e a saida padrao do dicionario, nao uma lista
stderr|/dev/stderr|2||$c: /dev/stderr: e a saida de erro do dicionario, nao uma lista
fd-3|/dev/fd/3|2||$c: /dev/fd/3: e um descritor aberto, nao uma lista; so um pipe passa assim
proc-fd-3|/proc/self/fd/3|2||$c: /proc/self/fd/3: e um descritor aberto, nao uma lista; so um pipe passa assim
zero|/dev/zero|2||$c: /dev/zero: e um dispositivo, nao uma lista
urandom|um /dev/urandom|2||$c: /dev/urandom: e um dispositivo, nao uma lista
null|/dev/null|2||$c: /dev/null: e um dispositivo, nao uma lista
$soquete
zeros|zeros|2||$c: zeros: nao e texto: o seu comeco e so de bytes NUL
tres-nulos|tres-nulos|2||$c: tres-nulos: nao e texto: o seu comeco e so de bytes NUL
utf16le-acento|utf16le-acento|2||$c: utf16le-acento: $utf16
utf16be-acento|-u utf16be-acento|2||$c: utf16be-acento: $utf16
utf16-4-bytes|utf16-4-bytes|2||$c: utf16-4-bytes: $utf16
nulo-segundo|nulo-segundo|0|1 felino gato 1 canino cao|$c: nulo-segundo:1: 3 palavras, $duas$i: a?b c\n$c: nulo-segundo: 2 entradas, 1 linha ignorada
so-marca|so-marca|0||$c: so-marca: 0 entradas (UTF-8)
so-marca-u|-u so-marca|0||$c: so-marca: 0 entradas
sem-pasta|um nenhuma/sub/lista|2||$c: nenhuma/sub/lista: pasta nenhuma nao existe
sem-subpasta|pasta/nodir/lista|2||$c: pasta/nodir/lista: pasta pasta/nodir nao existe
sem-lista|pasta/lista|2||$c: pasta/lista: nao existe
so-repetidas|um repete|0|1 felino gato 1 canino cao|$c: um: 2 entradas\n$c: repete:1: chave repetida, fica a primeira (felino)$i: gato bichano\n$c: repete:2: chave repetida, fica a primeira (canino)$i: cao lobo\n$c: repete: 0 entradas, 2 linhas ignoradas
comentarios|comentarios|0|1 cerquilha # 1 xis #x 1 duas ## 1 felino gato|$c: comentarios:8: 3 palavras, $duas$i: #\tum dois\n$c: comentarios: 4 entradas, 1 linha ignorada
citacoes|citacoes|0|1 felino gato|$c: citacoes:1: informacao com 97 bytes, mais de 29$i: um $x97\n$c: citacoes:2: informacao com 97 bytes, mais de 29$i: um $x97\n$c: citacoes:3: informacao com 98 bytes, mais de 29$i: um $x97...\n$c: citacoes:4: informacao com 98 bytes, mais de 29$i: u $x97...\n$c: citacoes: 1 entrada (UTF-8), 4 linhas ignoradas
controles|controles|2||$c: controles:1: 3 palavras, $duas$i: a?b c d\n$c: controles:2: 3 palavras, $duas$i: a?b c d\n$c: controles:3: 3 palavras, $duas$i: a?[2Jb c d\n$c: controles: 0 entradas, 3 linhas ignoradas\n$c: controles: nenhuma linha pode ser carregada; o dicionario nao comeca
controles-u|-u controles-u|2||$c: controles-u:1: 3 palavras, $duas$i: a?b c d\n$c: controles-u: 0 entradas, 1 linha ignorada\n$c: controles-u: nenhuma linha pode ser carregada; o dicionario nao comeca
vazias-u|-u vazias-u|0|1 canino cao|$c: vazias-u:1: chave vazia depois da conversao para ISO-8859-1$i: \0342\0200\0213 gato\n$c: vazias-u:2: informacao vazia depois da conversao para ISO-8859-1$i: cao \0357\0273\0277\0342\0201\0240\n$c: vazias-u:3: a conversao para ISO-8859-1 da mais de duas palavras$i: bolo\0342\0205\0223 x\n$c: vazias-u:4: a conversao para ISO-8859-1 muda a linha: c\0342\0200\0213ao canino fica cao canino\n$c: vazias-u: 1 entrada, 3 linhas ignoradas, 1 linha mudada pela conversao
mudadas-u|mudadas-u|0|1 5EUR pre\0347o 1 \0242 moeda|$c: mudadas-u:1: a conversao para ISO-8859-1 muda a linha: pre\0347o 5? fica pre\0347o 5EUR\n$c: mudadas-u: 2 entradas (UTF-8), 1 linha mudada pela conversao
muitas-mudadas|-u muitas-mudadas|0|$(for n in $(seq 45); do printf '1 EUR k%s ' "$n"; done)|$(for n in $(seq 40); do printf '%s\\n' "$c: muitas-mudadas:$n: a conversao para ISO-8859-1 muda a linha: k$n € fica k$n EUR"; done)$c: muitas-mudadas: 45 entradas, 45 linhas mudadas pela conversao (so as 40 primeiras mostradas)
mudadas-u-salva|-u -s mudadas-u|2||$c: mudadas-u:1: a conversao para ISO-8859-1 muda a linha: pre\0303\0247o 5\0342\0202\0254 fica pre\0303\0247o 5EUR\n$c: mudadas-u: 2 entradas, 1 linha mudada pela conversao\n$c: mudadas-u: -s gravaria sobre esta lista sem a linha 1 (comentarios, ignoradas ou mudadas pela conversao); para gravar assim mesmo, use --descarta
mudadas-u-descarta|--descarta -s mudadas-u-descarta|0|1 5EUR pre\0347o 1 \0242 moeda|$c: mudadas-u-descarta:1: a conversao para ISO-8859-1 muda a linha: pre\0347o 5? fica pre\0347o 5EUR\n$c: mudadas-u-descarta: 2 entradas (UTF-8), 1 linha mudada pela conversao\n$c: mudadas-u-descarta: 2 entradas salvas
perde-muitas|-s perde-muitas|2||$c: perde-muitas: 1 000 entradas\n$c: perde-muitas: -s gravaria sobre esta lista sem as linhas $(seq -s ', ' 1001 1020) e mais 5 (comentarios ou ignoradas); para gravar assim mesmo, use --descarta
glossario-primeiro|-s glossario extra|0|1 felino gato 1 canino cao 1 bovino vaca 1 pena ave|$c: glossario: 3 entradas\n$c: extra:1: chave repetida, fica a primeira (felino)$i: gato bichano\n$c: extra: 1 entrada, 1 linha ignorada\n$c: glossario: 4 entradas salvas
glossario-uma-vez|glossario -s glossario elo-glossario ./glossario|0|1 bovino vaca 1 canino cao 1 felino gato 1 pena ave|$c: glossario: 4 entradas\n$c: glossario: 4 entradas salvas
EOF

# The glossaries saved: the first in key order, with what extra added and
# its own information kept; the second once more the same.
caso=glossario-salvo
cmp -s glossario <(printf 'ave pena\ncao canino\ngato felino\nvaca bovino\n') ||
    falha "the glossary holds: $(cat glossario)"
caso=mudadas-salvas
cmp -s mudadas-u-descarta <(printf 'moeda \302\242\npre\303\247o 5EUR\n') ||
    falha "the list holds: $(cat mudadas-u-descarta)"

# Through a pipe, named as the shell's <(...) names it: a list loads, and
# NUL bytes without end are refused at once rather than read for ever.
caso=pipe
printf '0\n' | "$carrega" <(printf 'gato felino\n') >/dev/null 2>erros
[ $? = 0 ] || falha "exit status $?"
grep -q ': 1 entrada$' erros || falha "stderr: $(cat erros)"
caso=pipe-de-nulos
printf '0\n' | timeout 10 "$carrega" <(cat /dev/zero) >saida 2>erros
status=$?
[ "$status" = 2 ] || falha "exit status $status, expected 2"
grep -q ': nao e texto: o seu comeco e so de bytes NUL$' erros || falha "stderr: $(cat erros)"

# A pipe that gives the start of the list a byte at a time: UTF-16 without
# a mark, whose first character is not ASCII, is still seen whole.
caso=pipe-aos-poucos
aos_poucos() {
    local b
    for b in '\347' '\0' 'a' '\0' 'o' '\0' ' ' '\0' 'a' '\0' '\n' '\0'; do
        printf "$b"
        sleep 0.02
    done
}
mkfifo aos-poucos
aos_poucos >aos-poucos &
printf '0\n' | "$carrega" aos-poucos >saida 2>erros
status=$?
wait
[ "$status" = 2 ] || falha "exit status $status, expected 2"
confere_erros "$c: aos-poucos: $utf16"

# A read that fails partway through a list fails it, status 2, the lines
# before it read: a shim loaded before the C library makes every read of
# the list's descriptor fail once it has given 20 bytes.
caso=erro-de-leitura
cc=$(command -v cc || command -v gcc || command -v g++ || command -v clang || true)
if [ -z "$cc" ]; then
    pula "a failing read (no C compiler for the shim)"
elif ldd "$carrega" 2>/dev/null | grep -q libasan; then
    echo "skipped: a failing read (AddressSanitizer must come first)"
else
    cat >corta.c <<'FIM'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
/* read() on a regular file or a pipe fails with EIO once it has given 20
   bytes. */
ssize_t read(int fd, void* buf, size_t n)
{
    static ssize_t (*real)(int, void*, size_t);
    static size_t dados;
    struct stat st;
    if (!real)
        real = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    if (fd < 3 || fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)))
        return real(fd, buf, n);
    if (dados >= 20) {
        errno = EIO;
        return -1;
    }
    if (n > 20 - dados)
        n = 20 - dados;
    ssize_t r = real(fd, buf, n);
    if (r > 0)
        dados += (size_t)r;
    return r;
}
FIM
    if "$cc" -x c -shared -fPIC -o corta.so corta.c -ldl 2>/dev/null; then
        printf 'gato felino\ncao canino\nvaca bovino\n' >lida-em-parte
        printf '0\n' | LD_PRELOAD=$PWD/corta.so "$carrega" lida-em-parte >saida 2>erros
        status=$?
        [ "$status" = 2 ] || falha "exit status $status, expected 2"
        [ -s saida ] && falha "the dialogue started"
        confere_erros "$c: lida-em-parte: erro de leitura na linha 2: erro de entrada e saida
$c: lida-em-parte: 1 entrada"
        # Through a pipe, an ISO-8859-1 first line is held until its
        # encoding is known: the failure settles it, and the line is stored.
        printf '0\n' | LD_PRELOAD=$PWD/corta.so "$carrega" <(printf 'p\343o trigo\ngato felino\ncao canino\n') >saida 2>erros
        status=$?
        [ "$status" = 2 ] || falha "through a pipe: exit status $status, expected 2"
        confere_erros "$c: /dev/fd/63: erro de leitura na linha 2: erro de entrada e saida
$c: /dev/fd/63: 1 entrada"
    else
        pula "a failing read (the shim does not build)"
    fi
fi

# A list that this user cannot read is refused before any list is loaded.
# Root reads anything, so the loader runs as nobody.
caso=ilegivel
como_outro=
if [ "$(id -u)" = 0 ]; then
    if command -v setpriv >/dev/null &&
        setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
        como_outro="setpriv --reuid=nobody --regid=nogroup --clear-groups"
    fi
else
    como_outro=env
fi
if [ -z "$como_outro" ]; then
    pula "an unreadable list (no other user to be)"
    pulado=1
else
    mkdir outro
    cp um outro/boa
    printf 'gato felino\n' >outro/fechada
    chmod 000 outro/fechada
    chmod 755 outro
    chmod 755 .
    (cd outro && printf '0\n' | $como_outro "$carrega" boa fechada >../saida 2>../erros)
    status=$?
    if [ "$status" = 126 ] || [ "$status" = 127 ]; then
        pula "an unreadable list (the loader cannot be run as nobody here)"
        pulado=1
    else
        [ "$status" = 2 ] || falha "exit status $status, expected 2"
        [ -s saida ] && falha "the dialogue started"
        confere_erros "$c: fechada: nao pode ser lida: permissao negada"
    fi
fi

[ "$falhas" = 0 ] || exit 1
[ "${pulado:-0}" = 1 ] && exit 77
echo ok
exit 0
