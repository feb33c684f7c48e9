#!/usr/bin/python3
"""Runs the benchmark kit over a Release build made by bench/run.sh.

For every workload and size: writes the script (bench/gera.py), checks that
dicionario, the comparison program and the build before this round (a
revision built from git by bench/run.sh, when there is one) answer it byte
for byte alike (and every tests/transcripts/*.in, and cut-off scripts for the
end of input), then times whole processes with hyperfine, the programs in
turn round by round, takes peak resident memory with /usr/bin/time and
counts write calls with strace.  Prints a table and writes it, the raw
figures and an SVG plot (gnuplot) into the results folder.

Only a mismatch or a broken tool chain makes it fail; no figure ever does.
"""
import argparse
import hashlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gera  # noqa: E402

WORKLOADS = ["random", "sorted-load", "descending-load", "hot", "mix", "sorted", "zigzag", "runs", "familias"]

MODOS = {
    "full": {"n": [1000, 10000, 100000, 1000000], "runs": 5},
    "quick": {"n": [1000, 10000, 100000], "runs": 3},
    "smoke": {"n": [1000, 10000], "runs": 1},
}

# strace stops the traced program at every system call; the comparison
# program makes two writes per command, so it is traced on small scripts only.
STRACE_MAX_COMANDOS = 40000

# A program slower than this in the first round (the build before this round
# on a word list, quadratic there) is not timed again on that script.
LENTO_S = 20.0


def falha(msg):
    print("kit: " + msg, file=sys.stderr)
    sys.exit(1)


def roda_hash(prog, script):
    """Runs prog on the script; returns (sha256, bytes written, status)."""
    h = hashlib.sha256()
    total = 0
    with open(script, "rb") as entrada:
        p = subprocess.Popen([prog], stdin=entrada, stdout=subprocess.PIPE)
        while True:
            bloco = p.stdout.read(1 << 20)
            if not bloco:
                break
            h.update(bloco)
            total += len(bloco)
        p.wait()
    return h.hexdigest(), total, p.returncode


def identicos(progs, script):
    """Runs every program at once; returns the output size, or fails."""
    res = [None] * len(progs)

    def um(i):
        res[i] = roda_hash(progs[i], script)

    ts = [threading.Thread(target=um, args=(i,)) for i in range(len(progs))]
    for t in ts:
        t.start()
    for t in ts:
        t.join()
    for j in range(1, len(progs)):
        if res[0] == res[j]:
            continue
        a = subprocess.run([progs[0]], stdin=open(script, "rb"), capture_output=True).stdout
        b = subprocess.run([progs[j]], stdin=open(script, "rb"), capture_output=True).stdout
        i = next((k for k in range(min(len(a), len(b))) if a[k] != b[k]), min(len(a), len(b)))
        falha("outputs differ on %s: status %s vs %s, sizes %d vs %d, first difference at byte %d:\n"
              "  %s: %r\n  %s: %r" % (script, res[0][2], res[j][2], len(a), len(b), i,
                                      os.path.basename(progs[0]), a[max(0, i - 40):i + 40],
                                      os.path.basename(progs[j]), b[max(0, i - 40):i + 40]))
    return res[0][1]


def tempos(progs, script, runs):
    """Medians of whole-process times, the programs in turn each round, the
    one that goes first changing every round; a program past LENTO_S in the
    first round is left out of the later ones."""
    vistos = [[] for _ in progs]
    with tempfile.TemporaryDirectory() as d:
        for r in range(runs):
            ordem = [(r + i) % len(progs) for i in range(len(progs))]
            if r > 0:
                ordem = [i for i in ordem if i < 2 or vistos[i][0] <= LENTO_S]
            js = os.path.join(d, "r.json")
            cmds = ["%s < %s" % (progs[i], script) for i in ordem]
            r = subprocess.run(["hyperfine", "--runs", "1", "--style", "none", "--export-json", js] + cmds,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if r.returncode != 0:
                falha("hyperfine failed on %s:\n%s" % (script, r.stderr))
            with open(js) as f:
                rs = json.load(f)["results"]
            for i, res in zip(ordem, rs):
                vistos[i].append(res["times"][0])
    return [statistics.median(v) for v in vistos]


def pico_rss(prog, script):
    """Peak resident set in bytes, from /usr/bin/time's %M (KiB)."""
    with tempfile.NamedTemporaryFile("r") as t, open(script, "rb") as entrada:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", t.name, prog], stdin=entrada,
                       stdout=subprocess.DEVNULL, check=True)
        return int(t.read().split()[-1]) * 1024


def escritas(prog, script):
    """write(2) calls with the script piped in whole; None if strace cannot
    trace here."""
    with tempfile.NamedTemporaryFile("r") as t:
        cmd = "cat %s | strace -f -c -e trace=write -o %s %s > /dev/null" % (script, t.name, prog)
        if subprocess.run(["bash", "-c", cmd], stderr=subprocess.DEVNULL).returncode != 0:
            return None
        for linha in t.read().splitlines():
            campos = linha.split()
            if campos and campos[-1] == "write":
                return int(campos[3])
    return 0


def micro(build, modo, pasta):
    prog = os.path.join(build, "bench", "arvore_bench")
    args = [prog, "--benchmark_min_time=0.2"]
    if modo == "smoke":
        args = [prog, "--benchmark_filter=/1000$", "--benchmark_min_time=0.01"]
    elif modo == "quick":
        args = [prog, "--benchmark_filter=/(1000|10000|100000)$", "--benchmark_min_time=0.05"]
    r = subprocess.run(args, capture_output=True, text=True)
    if r.returncode != 0:
        falha("micro-benchmarks failed:\n" + r.stderr)
    with open(os.path.join(pasta, "micro.txt"), "w") as f:
        f.write(r.stdout)
    print(r.stdout)


def tabela(linhas):
    cab = ["workload", "N", "commands", "dicionario s", "comparacao s", "ratio", "ratio of the build before",
           "peak RSS MiB", "bytes/entry", "comparacao bytes/entry", "writes/MiB", "comparacao writes/MiB"]
    out = ["| " + " | ".join(cab) + " |", "|" + "---|" * len(cab)]
    for l in linhas:
        def num(v, fmt):
            return "-" if v is None else fmt % v
        out.append("| " + " | ".join([
            l["workload"], str(l["n"]), str(l["comandos"]),
            "%.3f" % l["t"][0], "%.3f" % l["t"][1], "%.2f" % (l["t"][0] / l["t"][1]),
            num(l["t"][2] and l["t"][2] / l["t"][1], "%.2f"),
            "%.1f" % (l["rss"][0] / 2**20), num(l["bpe"][0], "%.0f"), num(l["bpe"][1], "%.0f"),
            num(l["wmib"][0], "%.1f"), num(l["wmib"][1], "%.0f")]) + " |")
    return "\n".join(out)


def linha_de(linhas, w, n):
    return next((l for l in linhas if l["workload"] == w and l["n"] == n), None)


def alvos(linhas):
    """The targets, each with what was measured; informative only."""
    out = []

    def ratio(w, n):
        l = linha_de(linhas, w, n)
        return None if l is None else l["t"][0] / l["t"][1]

    def alvo(nome, valor, limite, fmt="%.2f"):
        if valor is None:
            out.append("  %-52s not measured in this run" % nome)
        else:
            ok = "holds" if valor <= limite else "FAILS"
            out.append("  %-52s %s (limit %s): %s" % (nome, fmt % valor, fmt % limite, ok))

    alvo("hot N=1e6 ratio", ratio("hot", 1000000), 0.17)
    alvo("random N=1e5 ratio", ratio("random", 100000), 0.40)
    alvo("random N=1e6 ratio", ratio("random", 1000000), 0.35)
    l = linha_de(linhas, "random", 1000000)
    # Whole bytes: a node takes 96 with the allocator's header, and the
    # resident set adds a fraction of a byte of page tables on top.
    alvo("random N=1e6 bytes per entry", l and round(l["bpe"][0]), 96, "%.0f")
    ws = [l["wmib"][0] for l in linhas if l["wmib"][0] is not None and l["saida"] >= 1 << 20]
    alvo("write calls per MiB (worst script of 1 MiB or more)", max(ws) if ws else None, 32, "%.1f")
    for w in ("sorted-load", "descending-load", "sorted", "zigzag", "runs", "familias"):
        alvo("%s N=1e6 ratio" % w, ratio(w, 1000000), 0.30 if w == "familias" else 0.25)
        a, b = linha_de(linhas, w, 100000), linha_de(linhas, w, 1000000)
        if a and b:
            f = (b["t"][0] / b["comandos"]) / (a["t"][0] / a["comandos"])
            alvo("%s time per command 1e6 / 1e5" % w, f, 1.5)
    return "\n".join(out)


def plot(linhas, pasta):
    if not shutil.which("gnuplot"):
        print("kit: gnuplot not found; no plot", file=sys.stderr)
        return
    series = []
    for w in WORKLOADS:
        ls = sorted((l for l in linhas if l["workload"] == w), key=lambda l: l["n"])
        if not ls:
            continue
        dat = os.path.join(pasta, "%s.dat" % w)
        with open(dat, "w") as f:
            f.write("# N  dicionario_us_per_command  comparacao_us_per_command\n")
            for l in ls:
                f.write("%d %.6g %.6g\n" % (l["n"], l["t"][0] / l["comandos"] * 1e6,
                                            l["t"][1] / l["comandos"] * 1e6))
        series.append((w, dat))
    cores = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"]
    plots = []
    for i, (w, dat) in enumerate(series):
        c = cores[i % len(cores)]
        plots.append("'%s' using 1:2 with linespoints lw 2 pt 7 lc rgb '%s' title '%s dicionario'" % (dat, c, w))
        plots.append("'%s' using 1:3 with linespoints lw 2 pt 6 dt 2 lc rgb '%s' title '%s comparacao'" % (dat, c, w))
    svg = os.path.join(pasta, "plot.svg")
    gp = "\n".join([
        "set terminal svg size 1000,620 dynamic enhanced font 'sans,13'",
        "set output '%s'" % svg,
        "set logscale xy",
        "set format x '10^{%L}'",
        "set xrange [700:1.5e6]",
        "set xlabel 'N (size of the workload)'",
        "set ylabel 'microseconds per command, whole process'",
        "set title 'Time per command: dicionario (solid) and the std::map + iostreams comparison (dashed)' font 'sans,12'",
        "set key outside right center font 'sans,11' spacing 1.1",
        "set grid",
        "plot " + ", \\\n  ".join(plots),
    ])
    with open(os.path.join(pasta, "plot.gp"), "w") as o:
        o.write(gp + "\n")
    r = subprocess.run(["gnuplot"], input=gp, text=True, capture_output=True)
    if r.returncode != 0:
        falha("gnuplot failed:\n" + r.stderr)
    print("plot: " + svg)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default="build/bench")
    p.add_argument("--quick", dest="modo", action="store_const", const="quick", default="full",
                   help="sizes up to 1e5, 3 rounds")
    p.add_argument("--smoke", dest="modo", action="store_const", const="smoke",
                   help="sizes 1e3 and 1e4, one round: checks identity and prints the table")
    p.add_argument("--rng", type=int, default=1, help="random start value of the scripts (default 1)")
    p.add_argument("--runs", type=int, help="timed rounds per script (default by mode)")
    p.add_argument("--only", help="comma-separated workloads to run (default all)")
    p.add_argument("--n", help="comma-separated sizes (default by mode)")
    p.add_argument("--dicionario", help="the program to measure (default BUILD/dicionario)")
    p.add_argument("--base", help="the build before this round (default BUILD/base/build/dicionario)")
    p.add_argument("--base-rev", default="01f4c00", help="the revision it was built from, for the notes")
    p.add_argument("--no-micro", action="store_true", help="skip the tree's micro-benchmarks")
    p.add_argument("--publish", action="store_true",
                   help="also copy the results into bench/results/, where the docs link them")
    a = p.parse_args()

    raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(a.build)
    progs = [os.path.abspath(a.dicionario or os.path.join(build, "dicionario")),
             os.path.join(build, "bench", "comparacao")]
    for prog in progs:
        if not os.access(prog, os.X_OK):
            falha("%s not built (run bench/run.sh)" % prog)
    base = os.path.abspath(a.base or os.path.join(build, "base", "build", "dicionario"))
    if os.access(base, os.X_OK):
        progs.append(base)
        sobre_base = "the build before this round (%s, built from git)" % a.base_rev
    else:
        sobre_base = ("the build before this round (%s) was not available here (no git history or no such "
                      "revision), so its column shows -" % a.base_rev)
        print("kit: note: " + sobre_base, file=sys.stderr)
    for t in ("hyperfine", "strace", "/usr/bin/time"):
        if not shutil.which(t):
            falha("%s is missing: apt-get install hyperfine strace time gnuplot-nox" % t)
    modo = dict(MODOS[a.modo])
    if a.n:
        modo["n"] = [int(float(x)) for x in a.n.split(",")]
    runs = a.runs or modo["runs"]
    workloads = a.only.split(",") if a.only else WORKLOADS
    for w in workloads:
        if w not in WORKLOADS:
            falha("unknown workload %s" % w)
    scripts = os.path.join(build, "scripts")
    pasta = os.path.join(build, "results")
    os.makedirs(scripts, exist_ok=True)
    os.makedirs(pasta, exist_ok=True)

    # Scripts, made once per size, random start value and version of the
    # generator; those of other versions go.
    with open(os.path.join(raiz, "bench", "gera.py"), "rb") as o:
        versao = hashlib.sha256(o.read()).hexdigest()[:10]
    for x in os.listdir(scripts):
        if versao not in x:
            os.remove(os.path.join(scripts, x))
    trabalho = []
    for w in workloads:
        for n in modo["n"]:
            f = os.path.join(scripts, "%s-%d-rng%d-%s.txt" % (w, n, a.rng, versao))
            meta = f + ".json"
            if not (os.path.exists(f) and os.path.exists(meta)):
                dados, m = gera.gera(w, n, a.rng)
                with open(f + ".tmp", "wb") as o:
                    o.write(dados)
                with open(meta, "w") as o:
                    json.dump(m, o)
                os.replace(f + ".tmp", f)
            with open(meta) as o:
                trabalho.append((w, n, f, json.load(o)))
    vazio = os.path.join(scripts, "vazio-%s.txt" % versao)
    with open(vazio, "wb") as o:
        o.write(b"0\n")

    # Identity first: nothing is timed unless both programs agree everywhere.
    transcripts = sorted(os.path.join(raiz, "tests", "transcripts", x)
                         for x in os.listdir(os.path.join(raiz, "tests", "transcripts"))
                         if x.endswith(".in")) if os.path.isdir(os.path.join(raiz, "tests", "transcripts")) else []
    for t in transcripts:
        identicos(progs, t)
    menor_mix = min((x for x in trabalho if x[0] == "mix"), key=lambda x: x[1], default=None)
    cortes = 0
    if menor_mix:
        with open(menor_mix[2], "rb") as o:
            dados = o.read()
        # Cut-off scripts: the end of input at every kind of prompt.
        for k in range(1, 41):
            corte = os.path.join(scripts, "corte-%s.txt" % versao)
            with open(corte, "wb") as o:
                o.write(dados[: len(dados) * k // 41 + k])
            identicos(progs, corte)
            cortes += 1
    saidas = {}
    for w, n, f, m in trabalho:
        saidas[f] = identicos(progs, f)
    print("identity: %d transcripts, %d cut-off scripts and %d workload scripts give the same bytes"
          " from all %d programs"
          % (len(transcripts), cortes, len(trabalho), len(progs)))

    maquina = ""
    try:
        with open("/proc/cpuinfo") as o:
            maquina = next(l.split(":", 1)[1].strip() for l in o if l.startswith("model name"))
    except (OSError, StopIteration):
        pass
    maquina = "%s, %d cores" % (maquina or "unknown CPU", os.cpu_count() or 0)
    print("machine: " + maquina)

    vazios = [pico_rss(prog, vazio) for prog in progs]
    linhas = []
    for w, n, f, m in trabalho:
        t = tempos(progs, f, runs)
        if len(t) < 3:
            t.append(None)
        rss = [pico_rss(prog, f) for prog in progs[:2]]
        bpe = [(rss[i] - vazios[i]) / m["pico"] if m["pico"] >= 10000 else None for i in (0, 1)]
        wmib = []
        for i, prog in enumerate(progs[:2]):
            c = escritas(prog, f) if i == 0 or m["comandos"] <= STRACE_MAX_COMANDOS else None
            wmib.append(None if c is None else c / (saidas[f] / 2**20))
        linhas.append({"workload": w, "n": n, "comandos": m["comandos"], "pico": m["pico"],
                       "saida": saidas[f], "t": t, "rss": rss, "bpe": bpe, "wmib": wmib})
        l = linhas[-1]
        print("  %-16s N=%-8d %.3f s vs %.3f s  ratio %.2f  before %s"
              % (w, n, t[0], t[1], t[0] / t[1], "-" if t[2] is None else "%.2f" % (t[2] / t[1])), flush=True)

    tab = tabela(linhas)
    resumo = alvos(linhas)
    print()
    print(tab)
    print()
    print("targets (informative; the kit never fails on a time):")
    print(resumo)
    nota = ("Machine: %s. Mode %s, %d timed rounds per script, medians, the programs in turn; "
            "--rng %d.\nRatio = dicionario / comparacao; ratio of the build before = %s / comparacao, "
            "from the same rounds (one round only where it took over %.0f s).\n"
            "Bytes per entry = (peak RSS of the script - peak RSS of a script that only "
            "leaves) / most entries stored at once; shown from 10,000 entries up.\n"
            "writes/MiB = write(2) calls (strace -c, input piped in) per MiB written; the comparison "
            "program is traced on scripts of at most %d commands.\n"
            % (maquina, a.modo, runs, a.rng, sobre_base, LENTO_S, STRACE_MAX_COMANDOS))
    with open(os.path.join(pasta, "table.md"), "w") as o:
        o.write(tab + "\n\n" + nota + "\nTargets:\n\n" + resumo + "\n")
    with open(os.path.join(pasta, "results.json"), "w") as o:
        json.dump({"machine": maquina, "mode": a.modo, "runs": runs, "rng": a.rng,
                   "empty_rss": vazios, "rows": linhas}, o, indent=1)
    plot(linhas, pasta)
    if not a.no_micro:
        micro(build, a.modo, pasta)
    print("results: " + pasta)
    if a.publish:
        destino = os.path.join(raiz, "bench", "results")
        os.makedirs(destino, exist_ok=True)
        for x in ("table.md", "plot.svg", "micro.txt", "results.json"):
            if os.path.exists(os.path.join(pasta, x)):
                shutil.copy(os.path.join(pasta, x), destino)
        print("published: " + destino)


if __name__ == "__main__":
    main()
