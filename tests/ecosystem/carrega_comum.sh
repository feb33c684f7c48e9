# What the loader's test scripts share, sourced first by each: the loader
# and the program, a work folder of their own that goes at the end, and the
# failures counted.
# usage: . carrega_comum.sh LOADER PROGRAM
set -u
# The terminal's encoding follows the locale: ISO-8859-1 here, where the
# dialogue's bytes are the program's own, unless a test asks for UTF-8.
export LC_ALL=C
carrega=$(realpath "$1")
prog=$(realpath "$2")
trabalho=$(mktemp -d)
trap 'chmod -R u+w "$trabalho"; rm -rf "$trabalho"' EXIT
cd "$trabalho" || exit 1
falhas=0
c=dicionario-carrega
falha() {
    echo "FAIL $caso: $*"
    falhas=1
}
# confere_erros TEXT: standard error (the file erros) is exactly TEXT.
confere_erros() {
    if [ "$(cat erros)" != "$1" ]; then
        falha "standard error differs (expected, then got):"
        diff <(printf '%s\n' "$1") erros
    fi
}
# listagem FILE: a dialogue's output from its last listing on, heading
# included.
listagem() {
    local k
    k=$(grep -abo 'O nosso Mapa eh o que segue' "$1" | tail -1 | cut -d: -f1)
    tail -c +$((k - 1)) "$1" # from the "\n " before it
}
