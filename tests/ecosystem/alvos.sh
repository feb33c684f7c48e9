#!/bin/bash
# Hostile targets for -s: each row is the command, its status, its message
# and the files after it.  A refused target is refused before the dialogue,
# and leaves every file of the scene as it was (the log that standard output
# appends to included); an accepted one is saved where the row says.
# usage: alvos.sh LOADER PROGRAM [permissoes]
# With permissoes, the rows that need other users' files: set up as root,
# run as nobody where the row says; status 77 (skipped) elsewhere.
. "$(dirname "$0")/carrega_comum.sh" "$1" "$2"
permissoes=${3:-}
if [ -n "$permissoes" ]; then
    if [ "$(id -u)" != 0 ] || ! setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
        echo "SKIP: other users' files need root, and setpriv to become nobody"
        exit 77
    fi
    # nobody must reach the loader and the scene.
    cp "$carrega" ./dicionario-carrega
    carrega=$trabalho/dicionario-carrega
    chmod 755 "$trabalho"
fi
mkdir c
cd c || exit 1
printf '0\n' >../entrada
printf 'gato felino\ncao canino\n' >g
: >log

# instantaneo: every file of the scene, with its kind, mode, owner, link
# and content.
instantaneo() {
    find . -printf '%p %y %m %u %g %l\n' | sort
    find . -type f -exec md5sum {} + | sort
}
# linha CASE STATUS MESSAGE USER ARGUMENTS...: the loader on the input 0,
# standard output appended to log, as USER (or as whoever runs the test,
# with -); checks the status and standard error.
linha() {
    caso=$1
    local esperado=$2 mensagem=$3 quem=$4
    shift 4
    : >../erros
    if [ "$quem" = - ]; then
        "$carrega" "$@" <../entrada >>log 2>>../erros
    else
        setpriv --reuid="$quem" --regid=nogroup --clear-groups "$carrega" "$@" \
            <../entrada >>log 2>>../erros
    fi
    local status=$?
    [ "$status" = "$esperado" ] || falha "exit status $status, expected $esperado"
    [ "$(cat ../erros)" = "$mensagem" ] || falha "stderr: $(cat ../erros), not: $mensagem"
}
# recusada CASE MESSAGE USER ARGUMENTS...: refused with status 2, every file
# as it was.
recusada() {
    local caso_=$1 mensagem=$2 quem=$3
    shift 3
    instantaneo >../antes
    linha "$caso_" 2 "$mensagem" "$quem" "$@"
    instantaneo >../depois
    cmp -s ../antes ../depois || falha "files changed: $(diff ../antes ../depois)"
}

if [ -z "$permissoes" ]; then
    mkfifo fila
    python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' soquete 2>/dev/null ||
        echo "skipped: a socket (no python3)"
    ln -s /dev/stdout elo-saida
    ln -s laco laco
    mkdir d
    ln -s d pasta-elo
    descritor="leva a um descritor aberto (passa por /proc/self, em /proc); -s pede o nome de um arquivo"
    while IFS='|' read -r caso alvo mensagem; do
        [ "$alvo" = soquete ] && [ ! -S soquete ] && continue
        recusada "$caso" "$c: $alvo: $mensagem" - -s "$alvo" g
    done <<EOF2
stdout|/dev/stdout|$descritor
stderr|/dev/stderr|$descritor
dev-fd|/dev/fd/1|$descritor
proc-self-fd|/proc/self/fd/1|$descritor
link-para-stdout|elo-saida|$descritor
saida-padrao|log|e a saida padrao deste processo; -s nao grava sobre ela
saida-de-erro|../erros|e a saida de erro deste processo; -s nao grava sobre ela
entrada-padrao|../entrada|e a entrada padrao deste processo; -s nao grava sobre ela
dispositivo|/dev/zero|nao e um arquivo comum; -s so grava sobre um arquivo comum
fifo|fila|nao e um arquivo comum; -s so grava sobre um arquivo comum
soquete|soquete|nao e um arquivo comum; -s so grava sobre um arquivo comum
laco|laco|nao podera ser salvo: links simbolicos em laco
pasta-por-link|pasta-elo/|e uma pasta; -s pede um arquivo
EOF2
    # Standard input as the file itself, through its own name.
    caso=entrada-e-o-arquivo
    instantaneo >../antes
    "$carrega" -s g <g >>log 2>../erros
    status=$?
    [ "$status" = 2 ] || falha "exit status $status"
    [ "$(cat ../erros)" = "$c: g: e a entrada padrao deste processo; -s nao grava sobre ela" ] ||
        falha "stderr: $(cat ../erros)"
    instantaneo >../depois
    cmp -s ../antes ../depois || falha "files changed"

    # A dangling link: the save creates the file it names; the link stays.
    ln -s nada pendente
    linha link-pendente 0 "$c: pendente: nao existe; comeca um glossario novo
$c: pendente: 0 entradas salvas" - -s pendente
    [ -L pendente ] && [ "$(readlink pendente)" = nada ] || falha "the link was replaced"
    [ -f nada ] && [ ! -s nada ] || falha "the file the link names was not created"

    # A file that does not exist yet: said at once.
    linha glossario-novo 0 "$c: novo.txt: nao existe; comeca um glossario novo
$c: novo.txt: 0 entradas salvas" - -s novo.txt
    [ -f novo.txt ] || falha "no file saved"

    # Several names: the save gives this one a new file, the others keep
    # the old content.
    cp g h && ln h h2 && ln h h3
    printf '1 bovino vaca 0\n' >../entrada-vaca
    caso=links-fisicos
    "$carrega" -s h <../entrada-vaca >/dev/null 2>../erros
    [ $? = 0 ] || falha "exit status"
    [ "$(cat ../erros)" = "$c: h: tem mais 2 nomes (links fisicos); ao salvar, h passa a ser um arquivo novo, e os outros nomes ficam com o conteudo de agora
$c: h: 2 entradas
$c: h: 3 entradas salvas" ] || falha "stderr: $(cat ../erros)"
    cmp -s h2 g && cmp -s h3 g || falha "the other names changed"
    [ "$(stat -c %h h)" = 1 ] || falha "h still has other names"

    # A link in a sticky folder of one's own is one's own: followed.
    mkdir publica && chmod 1777 publica
    ln -s ../g publica/elo
    linha link-proprio-em-pasta-pegajosa 0 "$c: publica/elo: 2 entradas
$c: publica/elo: 2 entradas salvas" - -s publica/elo
    [ -L publica/elo ] && [ "$(cat g)" = "$(printf 'cao canino\ngato felino')" ] ||
        falha "g was not saved through the link"

    # The old file's special bits, ACL and extended attributes stay, and
    # the ACL's mask stays the group's bits: no access is widened.
    caso=bits-especiais
    cp g e && chmod 3640 e
    "$carrega" -s e <../entrada >/dev/null 2>/dev/null || falha "exit status $?"
    [ "$(stat -c %a e)" = 3640 ] || falha "mode $(stat -c %a e), expected 3640"
    caso=acl
    if command -v setfacl >/dev/null && cp g a && setfacl -m u:nobody:rw-,g::--- a 2>/dev/null; then
        chmod 640 a # the mask, so the group bits, become r--
        getfacl -p a >../acl.antes 2>/dev/null
        "$carrega" -s a <../entrada-vaca >/dev/null 2>/dev/null || falha "exit status $?"
        getfacl -p a >../acl.depois 2>/dev/null
        cmp -s ../acl.antes ../acl.depois || falha "the ACL changed: $(diff ../acl.antes ../acl.depois)"
        [ "$(stat -c %a a)" = 640 ] || falha "mode $(stat -c %a a)"
        grep -q vaca a || falha "not saved"
        # A folder's default ACL gives the new file no entry the old one
        # did not have.
        caso=acl-padrao-da-pasta
        mkdir padrao && setfacl -d -m u:nobody:rw- padrao
        cp g padrao/g && setfacl -b padrao/g && chmod 640 padrao/g
        getfacl -p padrao/g >../acl.antes 2>/dev/null
        "$carrega" -s padrao/g <../entrada-vaca >/dev/null 2>/dev/null || falha "exit status $?"
        getfacl -p padrao/g >../acl.depois 2>/dev/null
        cmp -s ../acl.antes ../acl.depois || falha "the ACL changed: $(diff ../acl.antes ../acl.depois)"
    else
        echo "skipped: an ACL (no setfacl, or no ACLs here)"
    fi
    caso=atributos
    if command -v setfattr >/dev/null && cp g x && setfattr -n user.origem -v dicionario x 2>/dev/null; then
        "$carrega" -s x <../entrada-vaca >/dev/null 2>/dev/null || falha "exit status $?"
        [ "$(getfattr --only-values -n user.origem x 2>/dev/null)" = dicionario ] ||
            falha "the extended attribute is gone"
    else
        echo "skipped: an extended attribute (no setfattr, or no user attributes here)"
    fi
else
    # Set up by root: a sticky folder open to all, as /tmp; a folder open
    # to all without the sticky bit; a folder of root's with a file of
    # nobody's in it; a folder of nobody's.
    mkdir -m 1777 publica
    mkdir -m 777 aberta
    mkdir -m 755 fechada
    mkdir -m 755 sua && chown nobody:nogroup sua
    chmod 755 .
    cp g publica/de-root && chmod 666 publica/de-root
    cp g aberta/de-root && chmod 644 aberta/de-root
    cp g fechada/sua && chown nobody:nogroup fechada/sua
    cp g sua/so-leitura && chown nobody:nogroup sua/so-leitura && chmod 444 sua/so-leitura
    cp g segredo && chmod 600 segredo
    ln -s ../segredo publica/plantado && chown -h nobody:nogroup publica/plantado
    ln -s ../segredo publica/de-daemon && chown -h daemon publica/de-daemon
    ln -s ../d publica/pasta-plantada && chown -h nobody:nogroup publica/pasta-plantada
    mkdir d && cp g d/g
    while IFS='|' read -r caso quem alvo mensagem; do
        recusada "$caso" "$c: $alvo: $mensagem" "$quem" -s "$alvo"
    done <<EOF2
pegajosa-de-outro|nobody|publica/de-root|e de outro usuario, numa pasta com sticky bit: so o dono pode troca-lo
aberta-de-outro|nobody|aberta/de-root|e de outro usuario: salvar o trocaria por um arquivo seu
so-leitura|nobody|sua/so-leitura|nao pode ser escrito: permissao negada
pasta-fechada|nobody|fechada/sua|nao podera ser salvo: permissao negada
link-plantado|-|publica/plantado|o link simbolico publica/plantado e de outro usuario, numa pasta com sticky bit aberta a todos, e nao e seguido
link-de-terceiro|nobody|publica/de-daemon|o link simbolico publica/de-daemon e de outro usuario, numa pasta com sticky bit aberta a todos, e nao e seguido
pasta-plantada|-|publica/pasta-plantada/g|o link simbolico publica/pasta-plantada e de outro usuario, numa pasta com sticky bit aberta a todos, e nao e seguido
EOF2
    # Nor is such a link followed to a list.
    recusada link-plantado-lista "$c: publica/plantado: o link simbolico publica/plantado e de outro usuario, numa pasta com sticky bit aberta a todos, e nao e seguido" - publica/plantado
    # nobody's own link in the sticky folder is followed, for nobody.
    setpriv --reuid=nobody --regid=nogroup --clear-groups ln -s ../sua/so-leitura publica/de-nobody
    chmod 644 sua/so-leitura
    linha link-do-proprio 0 "$c: publica/de-nobody: 2 entradas
$c: publica/de-nobody: 2 entradas salvas" nobody -s publica/de-nobody
    # Root saving over another user's file keeps its owner and group.
    caso=dono-mantido
    cp g dele && chown nobody:nogroup dele && chmod 640 dele
    "$carrega" -s dele <../entrada >/dev/null 2>/dev/null || falha "exit status $?"
    [ "$(stat -c '%U:%G %a' dele)" = "nobody:nogroup 640" ] || falha "now $(stat -c '%U:%G %a' dele)"
    # nobody's own file, of a group nobody is not in: the new file cannot
    # have that group, and its group gets no access at all.
    caso=grupo-alheio
    cp g sua/de-grupo && chown nobody:root sua/de-grupo && chmod 640 sua/de-grupo
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$carrega" -s sua/de-grupo \
        <../entrada >/dev/null 2>&1 || falha "exit status $?"
    [ "$(stat -c '%U:%G %a' sua/de-grupo)" = "nobody:nogroup 600" ] ||
        falha "now $(stat -c '%U:%G %a' sua/de-grupo)"
fi

[ "$falhas" = 0 ] && echo ok
exit "$falhas"
