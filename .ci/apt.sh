# Sourced by .ci/run and by each step: the one place that installs Debian
# packages.
#
# instala PACKAGE...: installs those of the packages that are not installed
# yet, without their recommendations; with all of them here it does nothing,
# not even the index update, so a step runs as often as wanted on a machine
# already set up, and without root there.
instala() {
    local pacote estado faltam=()
    for pacote; do
        estado=$(dpkg-query -W -f '${Status}' "$pacote" 2>/dev/null) || estado=
        [[ $estado == *" installed" ]] || faltam+=("$pacote")
    done
    [ ${#faltam[@]} -gt 0 ] || return 0
    echo "==> apt-get install ${faltam[*]}"
    # Another apt may hold the lock for a while on a fresh machine.
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y \
        --no-install-recommends "${faltam[@]}"
}
