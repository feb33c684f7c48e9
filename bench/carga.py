#!/usr/bin/env python3
"""What a load costs: dicionario-carrega reading a list of N lines, against
the same N insertions piped into dicionario as a script, its output thrown
away.  The loader must cost less at every size: it inserts the same keys in
the same order into the same map, and writes no dialogue for them.

usage: carga.py BUILD_DIR [--saida ARQUIVO] [--repeticoes R] [--tamanhos N,...]

BUILD_DIR holds both programs, built optimized (build/release after
`cmake --preset release && cmake --build --preset release`).  Each run's
time is the best of R; the lists are keys in random order and in key order
(a chain, placed through the tree's fingers), made by a fixed rng semente.
Instructions are counted under valgrind, where it is installed.
The table goes to standard output and to ARQUIVO (bench/results/carga.md).
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

SEMENTE = 14


def mede(argv, entrada):
    """Runs argv once with entrada as standard input and its output thrown
    away, started with posix_spawn so that nothing of this interpreter is
    copied for it; returns (wall seconds, user+system seconds)."""
    fd = os.open(entrada, os.O_RDONLY)
    nada = os.open(os.devnull, os.O_WRONLY)
    acoes = [(os.POSIX_SPAWN_DUP2, fd, 0), (os.POSIX_SPAWN_DUP2, nada, 1),
             (os.POSIX_SPAWN_DUP2, nada, 2)]
    t0 = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=acoes)
    _, status, uso = os.wait4(pid, 0)
    t1 = time.perf_counter()
    os.close(fd)
    os.close(nada)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s ended with status %d" % (" ".join(argv), os.waitstatus_to_exitcode(status)))
    return t1 - t0, uso.ru_utime + uso.ru_stime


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


def mib(x):
    return "-" if x is None else "%.1f" % x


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


def milhoes(x):
    return "-" if x is None else "%.1f" % x


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--saida", default=os.path.join(os.path.dirname(__file__), "results", "carga.md"))
    ap.add_argument("--repeticoes", type=int, default=5)
    ap.add_argument("--tamanhos", default="10000,100000,1000000")
    a = ap.parse_args()
    prog = os.path.join(a.build, "dicionario")
    carrega = os.path.join(a.build, "dicionario-carrega")
    for exe in (prog, carrega):
        if not os.access(exe, os.X_OK):
            sys.exit("no %s: build the release preset first" % exe)

    linhas = [
        "| order | N | loader s | program s | ratio | loader CPU s | program CPU s"
        " | loader Minstr | program Minstr | loader MiB | program MiB |",
        "|---|---|---|---|---|---|---|---|---|---|---|",
    ]
    print("\n".join(linhas), flush=True)
    with tempfile.TemporaryDirectory() as pasta:
        lista = os.path.join(pasta, "lista")
        script = os.path.join(pasta, "script")
        vazia = os.path.join(pasta, "vazia")
        open(vazia, "wb").close()
        for ordem in ("random", "sorted"):
            for n in (int(t) for t in a.tamanhos.split(",")):
                chaves = ["k%08d" % i for i in range(n)]
                if ordem == "random":
                    random.Random(SEMENTE).shuffle(chaves)
                with open(lista, "w") as f:
                    f.writelines("%s i%d\n" % (k, i) for i, k in enumerate(chaves))
                with open(script, "w") as f:
                    f.writelines("1\ni%d\n%s\n" % (i, k) for i, k in enumerate(chaves))
                # Both end at the end of their input, right after the load;
                # the runs alternate, so that a busy moment hits both.
                cargas, programas = [], []
                for _ in range(a.repeticoes):
                    cargas.append(mede([carrega, lista], vazia))
                    programas.append(mede([prog], script))
                c = [min(x[k] for x in cargas) for k in (0, 1)]
                p = [min(x[k] for x in programas) for k in (0, 1)]
                c.append(memoria([carrega, lista], vazia, pasta))
                p.append(memoria([prog], script, pasta))
                ic = instrucoes([carrega, lista], vazia)
                ip = instrucoes([prog], script)
                linha = "| %s | %d | %.3f | %.3f | %.2f | %.3f | %.3f | %s | %s | %s | %s |" % (
                    ordem, n, c[0], p[0], c[0] / p[0], c[1], p[1], milhoes(ic), milhoes(ip),
                    mib(c[2]), mib(p[2]))
                linhas.append(linha)
                print(linha, flush=True)
    with open(a.saida, "w") as f:
        f.write(
            "# Loading a list against piping its insertions into the program\n\n"
            "Made by `bench/carga.py`: wall and CPU time, best of %d alternating runs, the\n"
            "instructions run (callgrind's count, which a busy machine does not\n"
            "change) and peak resident memory; the loader reads a list of N lines `chave informacao`,\n"
            "the program the script of the same N insertions (option 1, the\n"
            "information, the key), its output thrown away.  Ratio: loader over\n"
            "program, wall time.  Both do the same work on the tree (the same\n"
            "insertions, walked ahead for in groups of sixteen once the tree\n"
            "outgrows the cache, then the teardown), which is most of either's\n"
            "time; the loader saves the dialogue's reading and writing, a tenth\n"
            "or so of the program's time with its output thrown away, and far more\n"
            "with its output on a terminal.\n\n" % a.repeticoes)
        f.write("\n".join(linhas) + "\n")


if __name__ == "__main__":
    main()
