#!/usr/bin/env python3
"""What a load costs, and what the dialogue costs after it.

usage: carga.py BUILD_DIR [--saida ARQUIVO] [--rodadas R] [--tamanhos N,...]
                [--antes LOADER] [--antes-rev REV] [--comparacao PROGRAM]
                [--limite S] [--instrucoes]

BUILD_DIR holds dicionario and dicionario-carrega, built optimized
(build/release after `cmake --preset release && cmake --build --preset
release`).  The build before this round is a third program, the loader of
revision REV built from git as the kit builds its own (by default
BUILD_DIR/antes/build/dicionario-carrega):

    mkdir -p build/release/antes/src
    git archive REV | tar -x -C build/release/antes/src
    cmake -S build/release/antes/src -B build/release/antes/build \\
        -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DDICIONARIO_WERROR=OFF
    cmake --build build/release/antes/build --target dicionario-carrega

The comparison program is the kit's std::map dialogue (bench/comparacao.cpp,
by default BUILD_DIR/comparacao; `c++ -O2 -std=c++20 bench/comparacao.cpp -o
build/release/comparacao`).

Two tables.  Loads: a list of N keys in random order and in key order,
loaded with nothing typed after, against the build before and against the
same N insertions piped into dicionario as a script.  Lookups: a list
loaded, then N lookups of random keys of it and 0, against the comparison
program fed the same insertions and lookups as a script; the lists are the
round trip (a shuffled list loaded and saved with -s, then the saved file
loaded: both runs timed), a `sort`ed list and a list in a dictionary's
order (bench/gera.py's familias).  The time of a lookup is the run's CPU
time (user and system, which other work on the machine moves less than the
wall time) less that of the same load with nothing typed, over N.

Runs alternate, the program that goes first changing each round; each
figure is the median of R rounds.  A program past --limite seconds (the
build before, on a list in key order, walks a chain for every lookup) is
stopped, shown as "> S", and not run again at that size.  Peak resident
memory comes from GNU time.  Then the dialogue at a UTF-8 terminal
(terminal_utf8): 10^6 commands piped through the loader under C.UTF-8
against the same under C, best of R.  The tables go to standard output and
ARQUIVO (bench/results/carga.md).
"""

import argparse
import os
import random
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gera  # noqa: E402

SEMENTE = 14


def mede(argv, entrada, limite, ambiente=None):
    """Runs argv once with entrada as standard input and its output thrown
    away, started with posix_spawn so that nothing of this interpreter is
    copied for it, in ambiente or this environment; returns (wall seconds,
    user+system seconds), or None if it ran past limite."""
    fd = os.open(entrada, os.O_RDONLY)
    nada = os.open(os.devnull, os.O_WRONLY)
    acoes = [(os.POSIX_SPAWN_DUP2, fd, 0), (os.POSIX_SPAWN_DUP2, nada, 1),
             (os.POSIX_SPAWN_DUP2, nada, 2)]
    t0 = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, ambiente or os.environ, file_actions=acoes)
    os.close(fd)
    os.close(nada)
    while True:
        p, status, uso = os.wait4(pid, os.WNOHANG)
        if p:
            break
        if time.perf_counter() - t0 > limite:
            os.kill(pid, signal.SIGKILL)
            os.wait4(pid, 0)
            return None
        time.sleep(0.002)
    t1 = time.perf_counter()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s ended with status %d" % (" ".join(argv), os.waitstatus_to_exitcode(status)))
    return t1 - t0, uso.ru_utime + uso.ru_stime


def mede_passos(passos, limite):
    """The sums of the steps' wall and CPU times, each step (argv, input,
    before) run after before(); None if one ran past what is left of limite."""
    total, cpu = 0.0, 0.0
    for argv, entrada, antes in passos:
        if antes:
            antes()
        t = mede(argv, entrada, limite - total)
        if t is None:
            return None
        total += t[0]
        cpu += t[1]
    return total, cpu


# GNU time reports the peak resident memory of the program itself.
TEMPO = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None


def memoria(argv, entrada, pasta):
    """Peak resident memory of one run, in MiB, or None without GNU time."""
    if not TEMPO:
        return None
    arquivo = os.path.join(pasta, "memoria")
    with open(entrada, "rb") as f:
        subprocess.run([TEMPO, "-f", "%M", "-o", arquivo] + argv, stdin=f,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(arquivo) as m:
        return int(m.read().split()[-1]) / 1024


VALGRIND = "/usr/bin/valgrind" if os.access("/usr/bin/valgrind", os.X_OK) else None


def instrucoes(argv, entrada):
    """Instructions executed, in millions, as callgrind counts them: a figure
    that a busy machine does not change.  None without valgrind."""
    if not VALGRIND:
        return None
    with open(entrada, "rb") as f:
        r = subprocess.run([VALGRIND, "--tool=callgrind", "--callgrind-out-file=/dev/null"] + argv,
                           stdin=f, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for linha in r.stderr.splitlines():
        if "Collected :" in linha:
            return int(linha.split()[-1]) / 1e6
    return None


def rodadas(programas, r, limite):
    """programas: name -> steps.  Runs every program once a round, in turn,
    the first changing each round; returns name -> median wall seconds, or
    None for one stopped past limite (run in the first round only), and name
    -> median CPU seconds."""
    nomes = list(programas)
    vistos = {n: [] for n in nomes}
    parados = set()
    for k in range(r):
        for i in range(len(nomes)):
            nome = nomes[(k + i) % len(nomes)]
            if nome in parados:
                continue
            t = mede_passos(programas[nome], limite)
            if t is None:
                parados.add(nome)
            else:
                vistos[nome].append(t)
    parar = {n: n in parados for n in nomes}
    return ({n: None if parar[n] else statistics.median(t for t, _ in vistos[n]) for n in nomes},
            {n: None if parar[n] else statistics.median(c for _, c in vistos[n]) for n in nomes})


def segundos(x, limite):
    return "> %d" % limite if x is None else "%.3f" % x


def razao(a, b):
    return "-" if a is None or b is None else "%.2f" % (a / b)


def mib(x):
    return "-" if x is None else "%.1f" % x


def escreve_lista(caminho, pares):
    with open(caminho, "wb") as f:
        f.write(b"".join(b"%s %s\n" % (k, i) for k, i in pares))


def escreve_script(caminho, pares, buscas):
    with open(caminho, "wb") as f:
        f.write(b"".join(b"1\n%s\n%s\n" % (i, k) for k, i in pares))
        f.write(b"".join(b"3\n%s\n" % k for k in buscas))
        f.write(b"0\n")


def escreve_buscas(caminho, buscas):
    with open(caminho, "wb") as f:
        f.write(b"".join(b"3\n%s\n" % k for k in buscas))
        f.write(b"0\n")


def pares_embaralhados(n):
    chaves = [b"k%08d" % i for i in range(n)]
    random.Random(SEMENTE).shuffle(chaves)
    return [(k, b"i%d" % i) for i, k in enumerate(chaves)]


def pares_familias(n):
    """The insertions of gera.py's familias script, in its order."""
    r = gera.familias(random.Random("familias/%d/%d" % (n, SEMENTE)), n)
    pares = []
    for parte in r.partes:
        campos = parte.split("\n")
        if campos[0] == "1":
            pares.append((campos[2].encode("latin-1"), campos[1].encode("latin-1")))
    return pares


def terminal_utf8(carrega, repeticoes, pasta, limite, n=1000000):
    """The dialogue through the loader at a UTF-8 terminal, converted both
    ways, against the same dialogue at an ISO-8859-1 one: n commands
    (insertions, lookups and replacements of accented words, a tenth of
    them new keys) piped in, on an empty dictionary, the output thrown away.
    Returns the section of the results that says so."""
    rng = random.Random(SEMENTE)
    chaves = ["cora\u00e7\u00e3o%d" % i for i in range(n // 10)]
    comandos = []
    for i in range(n):
        k = rng.choice(chaves)
        if i % 5 < 2:
            comandos.append("1 m\u00fasculo%d %s" % (i, k))
        elif i % 5 < 4:
            comandos.append("3 %s" % k)
        else:
            comandos.append("4 %s p\u00e3o" % k)
    texto = "\n".join(comandos) + "\n0\n"
    casos = []
    for nome, codificacao, local in (("ISO-8859-1", "latin-1", "C"), ("UTF-8", "utf-8", "C.UTF-8")):
        script = os.path.join(pasta, "script-" + codificacao)
        with open(script, "wb") as f:
            f.write(texto.encode(codificacao))
        casos.append((nome, script, dict(os.environ, LC_ALL=local)))
    tempos = {nome: [] for nome, _, _ in casos}
    for _ in range(repeticoes):
        for nome, script, ambiente in casos:
            t = mede([carrega], script, limite, ambiente)
            if t is None:
                sys.exit("%s ran past %d s on the %s dialogue" % (carrega, limite, nome))
            tempos[nome].append(t)
    melhor = {nome: [min(x[k] for x in t) for k in (0, 1)] for nome, t in tempos.items()}
    latin1, utf8 = melhor["ISO-8859-1"], melhor["UTF-8"]
    linhas = [
        "| terminal | commands | wall s | CPU s |",
        "|---|---|---|---|",
        "| ISO-8859-1 | %d | %.3f | %.3f |" % (n, latin1[0], latin1[1]),
        "| UTF-8 | %d | %.3f | %.3f |" % (n, utf8[0], utf8[1]),
    ]
    print("\n".join(linhas), flush=True)
    print("UTF-8 over ISO-8859-1, wall: %.2f (at most 1.2 wanted)" % (utf8[0] / latin1[0]), flush=True)
    return (
        "\n## The dialogue through the loader at a UTF-8 terminal\n\n"
        "A piped dialogue of %d commands (insertions, lookups and replacements\n"
        "of accented words) through `dicionario-carrega` with no list, under\n"
        "`LC_ALL=C.UTF-8` (its input converted from UTF-8, its output to UTF-8)\n"
        "against the same dialogue in ISO-8859-1 under `LC_ALL=C`; best of %d\n"
        "alternating runs.  UTF-8 over ISO-8859-1, wall time: %.2f.\n\n"
        % (n, repeticoes, utf8[0] / latin1[0])
        + "\n".join(linhas) + "\n"
    )


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--saida", default=os.path.join(os.path.dirname(__file__), "results", "carga.md"))
    ap.add_argument("--rodadas", type=int, default=3)
    ap.add_argument("--tamanhos", default="10000,100000,1000000")
    ap.add_argument("--antes", help="the build before's loader")
    ap.add_argument("--antes-rev", default="01f4c00", help="the revision it was built from, for the notes")
    ap.add_argument("--comparacao", help="the std::map program")
    ap.add_argument("--limite", type=float, default=30.0)
    ap.add_argument("--instrucoes", action="store_true", help="count the loads' instructions too")
    a = ap.parse_args()
    prog = os.path.join(a.build, "dicionario")
    carrega = os.path.join(a.build, "dicionario-carrega")
    for exe in (prog, carrega):
        if not os.access(exe, os.X_OK):
            sys.exit("no %s: build the release preset first" % exe)
    antes = a.antes or os.path.join(a.build, "antes", "build", "dicionario-carrega")
    if not os.access(antes, os.X_OK):
        print("carga.py: no build before (%s); its columns show -" % antes, file=sys.stderr)
        antes = None
    comparacao = a.comparacao or os.path.join(a.build, "comparacao")
    if not os.access(comparacao, os.X_OK):
        sys.exit("no %s: build bench/comparacao.cpp" % comparacao)
    tamanhos = [int(t) for t in a.tamanhos.split(",")]
    lim = a.limite

    cargas = [
        "| order | N | loader s | before s | loader/before | program s | loader/program"
        " | loader MiB | before MiB | loader Minstr | before Minstr |",
        "|---|---|---|---|---|---|---|---|---|---|---|",
    ]
    buscas_t = [
        "| list | N | loader s | comparison s | loader/comparison | before s | loader CPU µs/lookup"
        " | comparison CPU µs/lookup |",
        "|---|---|---|---|---|---|---|---|",
    ]
    por_busca = {}
    memorias = {}
    with tempfile.TemporaryDirectory() as pasta:
        lista = os.path.join(pasta, "lista")
        script = os.path.join(pasta, "script")
        zero = os.path.join(pasta, "zero")
        buscas = os.path.join(pasta, "buscas")
        salvo = os.path.join(pasta, "salvo")
        vazia = os.path.join(pasta, "vazia")
        open(vazia, "wb").close()
        with open(zero, "wb") as f:
            f.write(b"0\n")

        def apaga_salvo():
            if os.path.exists(salvo):
                os.unlink(salvo)

        print("\n".join(cargas), flush=True)
        for ordem in ("random", "sorted"):
            for n in tamanhos:
                pares = pares_embaralhados(n)
                if ordem == "sorted":
                    pares.sort()
                escreve_lista(lista, pares)
                escreve_script(script, pares, [])
                programas = {"loader": [([carrega, lista], vazia, None)],
                             "program": [([prog], script, None)]}
                if antes:
                    programas["before"] = [([antes, lista], vazia, None)]
                t, _ = rodadas(programas, a.rodadas, lim)
                m_c = memoria([carrega, lista], vazia, pasta)
                m_a = memoria([antes, lista], vazia, pasta) if antes else None
                memorias[(ordem, n)] = m_c
                i_c = instrucoes([carrega, lista], vazia) if a.instrucoes else None
                i_a = instrucoes([antes, lista], vazia) if a.instrucoes and antes else None
                linha = "| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                    ordem, n, segundos(t["loader"], lim), segundos(t.get("before"), lim),
                    razao(t["loader"], t.get("before")), segundos(t["program"], lim),
                    razao(t["loader"], t["program"]), mib(m_c), mib(m_a),
                    "-" if i_c is None else "%.1f" % i_c, "-" if i_a is None else "%.1f" % i_a)
                cargas.append(linha)
                print(linha, flush=True)

        print("\n" + "\n".join(buscas_t), flush=True)
        for nome in ("round trip", "sorted", "familias"):
            for n in tamanhos:
                pares = pares_familias(n) if nome == "familias" else pares_embaralhados(n)
                if nome == "sorted":
                    pares.sort()
                escreve_lista(lista, pares)
                rng = random.Random("%s/%d" % (nome, n))
                chaves = [k for k, _ in pares]
                procuradas = [rng.choice(chaves) for _ in range(n)]
                escreve_script(script, pares, procuradas)
                escreve_buscas(buscas, procuradas)
                escreve_script(os.path.join(pasta, "script0"), pares, [])
                if nome == "round trip":
                    def ida_e_volta(exe, entrada):
                        return [([exe, "-s", salvo, lista], zero, apaga_salvo),
                                ([exe, salvo], entrada, None)]
                else:
                    def ida_e_volta(exe, entrada):
                        return [([exe, lista], entrada, None)]
                programas = {"loader": ida_e_volta(carrega, buscas),
                             "loader0": ida_e_volta(carrega, zero),
                             "comparison": [([comparacao], script, None)],
                             "comparison0": [([comparacao], os.path.join(pasta, "script0"), None)]}
                if antes:
                    programas["before"] = ida_e_volta(antes, buscas)
                t, cpu = rodadas(programas, a.rodadas, lim)
                us = (cpu["loader"] - cpu["loader0"]) / n * 1e6
                us_c = (cpu["comparison"] - cpu["comparison0"]) / n * 1e6
                por_busca[(nome, n)] = us
                linha = "| %s | %d | %s | %s | %s | %s | %.3f | %.3f |" % (
                    nome, n, segundos(t["loader"], lim), segundos(t["comparison"], lim),
                    razao(t["loader"], t["comparison"]), segundos(t.get("before"), lim), us, us_c)
                buscas_t.append(linha)
                print(linha, flush=True)
        apaga_salvo()

    notas = []
    for nome in ("round trip", "sorted", "familias"):
        if (nome, 100000) in por_busca and (nome, 1000000) in por_busca:
            notas.append("- %s: a lookup at 10^6 over one at 10^5: %.2f" % (
                nome, por_busca[(nome, 1000000)] / por_busca[(nome, 100000)]))
    n_max = max(tamanhos)
    if memorias.get(("random", n_max)) and memorias.get(("sorted", n_max)):
        notas.append("- peak memory of a shuffled load of %d lines over that of the same keys in "
                     "order, which go straight into the tree and hold nothing beside it: %.2f" % (
                         n_max, memorias[("random", n_max)] / memorias[("sorted", n_max)]))
    print("\n" + "\n".join(notas))
    with open(a.saida, "w") as f:
        f.write(
            "# Loading a list, and looking its keys up\n\n"
            "Made by `bench/carga.py` (its docstring says how): wall time, median of %d\n"
            "rounds, the programs in turn; peak resident memory from GNU time.  The build\n"
            "before is the loader of %s; the program is dicionario fed the same\n"
            "insertions as a script; the comparison is bench/comparacao.cpp (std::map)\n"
            "fed the same insertions and lookups as a script.  A run past %d s was\n"
            "stopped (\"> %d\").  See doc/carrega.md for what the figures show.\n\n"
            "## Loads (nothing typed after)\n\n" % (a.rodadas, a.antes_rev, lim, lim))
        f.write("\n".join(cargas) + "\n\n## N random lookups after the load, then 0\n\n")
        f.write("\n".join(buscas_t) + "\n\n" + "\n".join(notas) + "\n")
        with tempfile.TemporaryDirectory() as pasta:
            f.write(terminal_utf8(carrega, a.rodadas, pasta, lim))


if __name__ == "__main__":
    main()
