#!/bin/bash
# The program when the world around it fails, and on hostile input.
#
# usage: falhas.sh PROGRAM rapido|completo
#   rapido    output on a full device or closed, endless input with output
#             on a full device, a reader that goes away, a file-size limit,
#             input that cannot be read, memory exhaustion under a small
#             address-space limit and under each limit from the least that
#             lets the program start to the least that lets a short dialogue
#             complete (not under AddressSanitizer, which needs more), and
#             hostile inputs of a few megabytes, each checked byte
#             for byte; runs in seconds, also in the sanitized build.
#   completo  the same, plus memory exhaustion under an address-space limit,
#             under every limit up to half a megabyte above the least, and
#             hostile inputs of hundreds of megabytes with their peak
#             resident memory measured (needs /usr/bin/time and prlimit; use
#             an optimized build without sanitizers).
# Prints the figures it measures; fails only on behaviour and on memory,
# never on time.
set -u
prog=$1
modo=${2:-rapido}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhas=0

falha() {
    echo "FAILED: $*"
    falhas=$((falhas + 1))
}
ok() {
    echo "ok: $*"
}

# The texts that the expected outputs are made of.
BANNER=' Este programa compoe um dicionario \n ------------------------------------- \n '
MENU=' \n  Por favor selecione uma das operacoes listados abaixo \n (1) Insercao \n (2) Remocao \n (3) Busca \n (4) Substituicao \n (5) Impressao \n (0) Sair \n'
OPCAO=' Opcao: '
SEP='\n \n '
INSERE=' Por favor forneca o elemento a ser inserido na lista\n   informacao: '
CHAVE='   chave: '
INSERIDA=' * Confirmacao...\n  * ...\n  * Insercao realizada com sucesso!!!...Obaaaaaa!!!\n  * A Palavra inserida foi: '
BUSCA='   Para buscar uma determinada palavra, digite-a:\n  '
ACHADA='\n * A informacao associada a chave eh: '
LONGA=' * Palavra com mais de 29 caracteres: operacao cancelada\n '
ERRO_ESCRITA='dicionario: erro de escrita na saida padrao'
ERRO_MEMORIA='dicionario: memoria insuficiente'
ERRO_LEITURA='dicionario: erro de leitura na entrada padrao'

# status_e_erro NAME STATUS WANT_STATUS [MESSAGE]: the status, and standard
# error ($tmp/err) holding exactly the message line or nothing.
status_e_erro() {
    if [ -n "${4:-}" ]; then
        printf '%s\n' "$4" >"$tmp/err.esperado"
    else
        : >"$tmp/err.esperado"
    fi
    if [ "$2" = "$3" ] && cmp -s "$tmp/err" "$tmp/err.esperado"; then
        ok "$1: status $3${4:+, \"$4\"}"
    else
        falha "$1: status $2, expected $3; stderr: $(head -c 300 "$tmp/err")"
    fi
}

# expect NAME FILE TEXT: the file holds exactly the printf rendering of TEXT.
expect() {
    printf "$3" >"$tmp/esperado"
    if cmp -s "$2" "$tmp/esperado"; then
        return 0
    fi
    falha "$1: output differs from the expected dialogue"
    cmp "$2" "$tmp/esperado" | head -2
    return 1
}

# A word of n bytes, made without holding it in memory here.
palavra() {
    head -c "$1" /dev/zero | tr '\0' a
}
espacos() {
    head -c "$1" /dev/zero | tr '\0' ' '
}

# Runs the program on a file; sets status, kb (peak resident memory in KiB,
# where /usr/bin/time exists) and seg (elapsed seconds).
mede() {
    local entrada=$1 saida=$2
    local t0 t1
    t0=$(date +%s.%N)
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f %M -o "$tmp/rss" "$prog" <"$entrada" >"$saida" 2>"$tmp/err"
        status=$?
        kb=$(tail -1 "$tmp/rss")
    else
        "$prog" <"$entrada" >"$saida" 2>"$tmp/err"
        status=$?
        kb=
    fi
    t1=$(date +%s.%N)
    seg=$(awk "BEGIN { print $t1 - $t0 }")
}

# --- Output that cannot be written -------------------------------------------
printf '5\n0\n' >"$tmp/curta"
for i in $(seq 3000); do printf '5\n'; done >"$tmp/longa"
printf '0\n' >>"$tmp/longa"
for i in $(seq 20000); do printf '5\n'; done >"$tmp/muitas"
for caso in "curta /dev/full" "longa /dev/full" "curta closed" "longa closed"; do
    set -- $caso
    if [ "$2" = closed ]; then
        "$prog" <"$tmp/$1" >&- 2>"$tmp/err"
    else
        "$prog" <"$tmp/$1" >"$2" 2>"$tmp/err"
    fi
    status=$?
    printf '%s\n' "$ERRO_ESCRITA" >"$tmp/err.esperado"
    if [ "$status" = 1 ] && cmp -s "$tmp/err" "$tmp/err.esperado"; then
        ok "standard output $2, $1 dialogue: write error reported, status 1"
    else
        falha "standard output $2, $1 dialogue: status $status, stderr: $(cat "$tmp/err")"
    fi
done

# Endless input with output on a full device: the failed write ends the
# run at once, the message written once.
timeout 60 bash -c 'yes 5 | "$1" >/dev/full 2>"$2"' _ "$prog" "$tmp/err"
status_e_erro "endless input, standard output /dev/full" $? 1 "$ERRO_ESCRITA"

# A file-size limit ends the program by SIGXFSZ, as any writer; with the
# signal ignored, the failed write is reported.  The same for a reader that
# is gone with SIGPIPE ignored.
{ (ulimit -f 4 && exec "$prog" <"$tmp/longa" >"$tmp/out" 2>"$tmp/err"); } 2>/dev/null
status_e_erro "output past the file-size limit" $? $((128 + 25))
(trap '' XFSZ && ulimit -f 4 && exec "$prog" <"$tmp/longa" >"$tmp/out" 2>"$tmp/err")
status_e_erro "output past the file-size limit, SIGXFSZ ignored" $? 1 "$ERRO_ESCRITA"
(
    trap '' PIPE
    "$prog" <"$tmp/muitas" 2>"$tmp/err" | head -c 100 >/dev/null
    exit "${PIPESTATUS[0]}"
)
status_e_erro "reader gone, SIGPIPE ignored" $? 1 "$ERRO_ESCRITA"

# --- Input that cannot be read ----------------------------------------------
# A directory or a closed descriptor as standard input: the dialogue up to
# the first read reaches standard output, then the message comes, status 1.
for caso in directory closed; do
    if [ "$caso" = closed ]; then
        "$prog" <&- >"$tmp/out" 2>"$tmp/err"
    else
        "$prog" </ >"$tmp/out" 2>"$tmp/err"
    fi
    status_e_erro "standard input $caso" $? 1 "$ERRO_LEITURA"
    expect "standard input $caso" "$tmp/out" "$BANNER$MENU$OPCAO"
done
"$prog" </ >"$tmp/out" 2>&1
expect "standard input a directory, both streams in one file" "$tmp/out" "$BANNER$MENU$OPCAO$ERRO_LEITURA\n"

# A reader that goes away: the default SIGPIPE ends the program, as it does
# any filter.  The program leaves SIGPIPE as it finds it, so where whoever
# started this script ignores it, the failed write is reported instead.
"$prog" <"$tmp/muitas" 2>"$tmp/err" | head -c 100 >/dev/null
st=("${PIPESTATUS[@]}")
ignorados=$(awk '/^SigIgn:/ { print $2 }' /proc/$$/status)
if [ $((0x$ignorados & 0x1000)) != 0 ]; then
    printf '%s\n' "$ERRO_ESCRITA" >"$tmp/err.esperado"
    if [ "${st[0]}" = 1 ] && cmp -s "$tmp/err" "$tmp/err.esperado"; then
        ok "reader gone, SIGPIPE ignored: write error reported, status 1"
    else
        falha "reader gone, SIGPIPE ignored: status ${st[0]}, stderr: $(cat "$tmp/err")"
    fi
elif [ "${st[0]}" = 141 ] && [ ! -s "$tmp/err" ]; then
    ok "reader gone: ended by SIGPIPE, nothing on stderr"
else
    falha "reader gone: status ${st[0]}, stderr: $(cat "$tmp/err")"
fi

# --- Hostile input ----------------------------------------------------------
if [ "$modo" = completo ]; then
    tamanhos="50000000 200000000"
    limite_kb=$((64 * 1024 / 4))  # well under 64 MB: a quarter of it
else
    tamanhos="2000000"
    limite_kb=
fi

printf '%-48s %12s %12s %9s %10s %9s\n' "hostile input" "bytes in" "bytes out" "seconds" "MB/s in" "peak KiB"
figura() {
    local nome=$1 bytes=$2
    local mbs
    mbs=$(awk "BEGIN{ s = $seg; if (s < 0.001) s = 0.001; printf \"%.0f\", $bytes / 1e6 / s }")
    printf '%-48s %12d %12d %9.3f %10s %9s\n' "$nome" "$bytes" "$(stat -c %s "$tmp/out")" "$seg" "$mbs" "${kb:--}"
    if [ -n "$limite_kb" ] && [ -n "$kb" ] && [ "$kb" -gt "$limite_kb" ]; then
        falha "$nome: peak resident memory $kb KiB, above $limite_kb KiB"
    fi
    if [ "$status" != 0 ] || [ -s "$tmp/err" ]; then
        falha "$nome: status $status, stderr: $(head -c 200 "$tmp/err")"
    fi
}

for n in $tamanhos; do
    # One word at the first word prompt: consumed whole, the command cancelled.
    { printf '1\n'; palavra "$n"; printf '\n0\n'; } >"$tmp/in"
    mede "$tmp/in" "$tmp/out"
    figura "a word of $n bytes at a word prompt" "$n"
    expect "long word" "$tmp/out" "$BANNER$MENU$OPCAO$INSERE$LONGA$SEP$MENU$OPCAO$SEP"

    # The same word where an option is due: discarded whole, asked again.
    { palavra "$n"; printf '\n0\n'; } >"$tmp/in"
    mede "$tmp/in" "$tmp/out"
    figura "a word of $n bytes at the option prompt" "$n"
    expect "long option word" "$tmp/out" "$BANNER$MENU$OPCAO$OPCAO$SEP"

    # Nothing but NUL bytes, which separate words: input simply ends.
    head -c "$n" /dev/zero >"$tmp/in"
    mede "$tmp/in" "$tmp/out"
    figura "$n NUL bytes" "$n"
    expect "NUL bytes" "$tmp/out" "$BANNER$MENU$OPCAO"

    # Spaces around the words of a command, a line of them at a time.
    { printf '1'; espacos "$n"; printf 'info\n'; espacos "$n"; printf 'chave\n3\nchave\n0\n'; } >"$tmp/in"
    mede "$tmp/in" "$tmp/out"
    figura "two lines of $n spaces within a command" $((2 * n))
    expect "spaces" "$tmp/out" "$BANNER$MENU$OPCAO$INSERE$CHAVE${INSERIDA}chave (info)\n$SEP$MENU$OPCAO$BUSCA${ACHADA}info\n$SEP$MENU$OPCAO$SEP"

    # Random bytes but the digits 0 and 5: without option 0 the dialogue runs
    # to the end of them, and without listings, whose output grows with the
    # square of the entries by design, its output stays in proportion to its
    # input.  Any dialogue at all, as long as it ends well.
    head -c "$n" /dev/urandom | tr -d 05 >"$tmp/in"
    mede "$tmp/in" "$tmp/out"
    figura "$(stat -c %s "$tmp/in") random bytes" "$(stat -c %s "$tmp/in")"
    printf "$BANNER" >"$tmp/banner"
    if ! head -c "$(stat -c %s "$tmp/banner")" "$tmp/out" | cmp -s - "$tmp/banner"; then
        falha "random bytes: the output does not start with the banner"
    fi
    [ "$status" = 0 ] || cp "$tmp/in" "./falhas-aleatorio.in"
done

# --- Memory exhaustion ------------------------------------------------------
if [ "$modo" = completo ]; then
    # Millions of distinct keys, in ascending order so that the load costs
    # time in proportion to its length, under a limit that holds far fewer.
    limite=$((128 * 1024 * 1024))
    awk 'BEGIN { for (i = 0; i < 4000000; i++) printf "1\ni\nk%08d\n", i }' |
        prlimit --as=$limite "$prog" >/dev/null 2>"$tmp/err"
    status=${PIPESTATUS[1]}
    printf '%s\n' "$ERRO_MEMORIA" >"$tmp/err.esperado"
    if [ "$status" = 1 ] && cmp -s "$tmp/err" "$tmp/err.esperado"; then
        ok "4,000,000 insertions under a $((limite / 1024 / 1024)) MiB address space: out-of-memory message, status 1"
    else
        falha "memory exhaustion: status $status, stderr: $(head -c 300 "$tmp/err")"
    fi
fi

# The least address-space limit, in KiB, under which the program starts;
# sets alto.
menor_limite() {
    local baixo=1024 meio
    alto=65536
    while [ $((alto - baixo)) -gt 4 ]; do
        meio=$(((baixo + alto) / 2))
        if { prlimit --as=$((meio * 1024)) "$prog" </dev/null >/dev/null 2>&1; } 2>/dev/null ||
            [ $? != 127 ]; then
            alto=$meio
        else
            baixo=$meio
        fi
    done
}

# Sorted insertions under an address-space limit a few megabytes above what
# the program needs to start: the dialogue up to the failed insertion reaches
# the file whole, nothing left in a buffer, then the message, status 1.
# AddressSanitizer reserves far more address space than any such limit.
if ldd "$prog" 2>/dev/null | grep -q libasan; then
    echo "skipped: memory exhaustion under a small limit (AddressSanitizer build)"
else
    menor_limite
    awk 'BEGIN { for (i = 0; ; i++) printf "1\ni\nk%08d\n", i }' 2>/dev/null |
        prlimit --as=$(((alto + 3072) * 1024)) "$prog" >"$tmp/out" 2>"$tmp/err"
    status_e_erro "sorted insertions under a limit of $((alto + 3072)) KiB" "${PIPESTATUS[1]}" 1 "$ERRO_MEMORIA"
    feitas=$(grep -c 'A Palavra inserida foi' "$tmp/out")
    awk -v n="$feitas" -v banner="$BANNER" -v menu="$MENU$OPCAO$INSERE$CHAVE" \
        -v inserida="$INSERIDA" -v sep="$SEP" 'BEGIN {
            printf banner
            for (i = 0; i < n; i++)
                printf "%s%sk%08d (i)\n%s", menu, inserida, i, sep
            printf menu
        }' >"$tmp/esperado"
    if [ "$feitas" -gt 1000 ] && cmp -s "$tmp/out" "$tmp/esperado"; then
        ok "memory exhausted after $feitas insertions: the dialogue up to there in the file, byte for byte"
    else
        falha "memory exhausted after $feitas insertions: the output is not the dialogue up to there"
        cmp "$tmp/out" "$tmp/esperado" | head -2
    fi

    # Memory that runs out at any allocation, the first ones included: under
    # each limit from the least that lets the program load, a short dialogue
    # either completes or ends with the message and status 1; never an
    # abort.  The quick mode stops at the first limit under which the
    # dialogue completes, past every allocation of the start-up; the full
    # one goes on to half a megabyte above the least limit.
    printf '1\ni\nk\n3\nk\n4\nk\nj\n2\nk\n1\ni\nk\n5\n0\n' >"$tmp/curto"
    printf '%s\n' "$ERRO_MEMORIA" >"$tmp/err.esperado"
    abortos=0 primeiro= ultimo=$alto
    for kb in $(seq "$alto" 4 $((alto + 512))); do
        ultimo=$kb
        # (bash would report each abort on its own stderr; the count says it)
        { prlimit --as=$((kb * 1024)) "$prog" <"$tmp/curto" >/dev/null 2>"$tmp/err"; } 2>/dev/null
        status=$?
        if [ "$status" = 0 ] && [ ! -s "$tmp/err" ]; then
            [ "$modo" = completo ] || break
            continue
        fi
        if [ "$status" = 1 ] && cmp -s "$tmp/err" "$tmp/err.esperado"; then
            continue
        fi
        abortos=$((abortos + 1))
        [ -n "$primeiro" ] || primeiro="$kb KiB: status $status, stderr: $(head -c 100 "$tmp/err")"
    done
    if [ "$abortos" = 0 ]; then
        ok "address-space limits from $alto KiB to $ultimo KiB: each run completes or reports the lack of memory"
    else
        falha "out of memory at start: $abortos of the limits from $alto KiB abort; first: $primeiro"
    fi
fi

if [ "$falhas" -ne 0 ]; then
    echo "$falhas failure(s)"
    exit 1
fi
echo "faults and hostile input: all as expected"
