#!/usr/bin/python3
"""Writes a dictionary script (one option or word per line) for a workload of
size N, the same bytes for the same --rng N.

Workloads:
  random           N insertions of distinct keys in random order, N lookups
                   (half of them absent), N/4 replacements, one listing, N/2
                   removals
  sorted-load      N insertions in ascending key order, 100 lookups, a listing
  descending-load  the same in descending key order
  hot              5,000 keys, then N lookups of them
  mix              N commands of every kind, with refusals, bad options, long
                   words, two words on a line, tabs, CR and NUL as separators
  sorted           N insertions in ascending order, then a lookup of every
                   key in the same order
  zigzag           N insertions alternately from the low and the high end
                   (lowest, highest, next lowest, next highest...), 100
                   lookups, a listing
  runs             N insertions as K ascending runs (K from 2 to 8, each over a
                   key range of its own) woven together at random, then a
                   lookup of every key in the same order
  familias         N insertions in a dictionary's order: family roots
                   ascending, each followed by 1 to 80 forms sharing its stem
                   in a shuffled order (most families small, some verb-sized),
                   a share of them spelled with an accented letter or a
                   capital but placed where their plain spelling sorts; then
                   a lookup of every key in the same order
"""
import argparse
import json
import random
import sys

LETRAS = "abcdefghijklmnopqrstuvwxyz"
# ISO-8859-1 letters, so that byte order above 0x7F is exercised too.
LATINAS = "".join(chr(c) for c in range(0xE0, 0xFE) if c != 0xF7)


_TABELAS = {}


def palavra(rng, minimo, maximo, alfabeto=LETRAS):
    # Random bytes mapped onto the alphabet through a table of 256 entries:
    # much faster than a choice per letter, and just as reproducible.
    t = _TABELAS.get(alfabeto)
    if t is None:
        t = _TABELAS[alfabeto] = bytes((alfabeto * 256)[:256], "latin-1")
    return rng.randbytes(minimo + rng.randrange(maximo - minimo + 1)).translate(t).decode("latin-1")


def chaves_distintas(rng, n, alfabeto=LETRAS):
    vistas = set()
    saida = []
    while len(saida) < n:
        k = palavra(rng, 6, 14, alfabeto)
        if k not in vistas:
            vistas.add(k)
            saida.append(k)
    return saida


def info(rng):
    return palavra(rng, 3, 12)


class Roteiro:
    """The script being written, its menu cycles counted and the entries
    stored followed, for bytes per entry."""

    def __init__(self):
        self.partes = []
        self.comandos = 0
        self.guardadas = set()
        self.pico = 0

    def linha(self, *palavras):
        self.partes.append("\n".join(palavras) + "\n")

    def insere(self, chave, informacao):
        self.comandos += 1
        self.linha("1", informacao, chave)
        self.guardadas.add(chave)
        self.pico = max(self.pico, len(self.guardadas))

    def remove(self, chave):
        self.comandos += 1
        self.linha("2", chave)
        self.guardadas.discard(chave)

    def busca(self, chave):
        self.comandos += 1
        self.linha("3", chave)

    def substitui(self, chave, informacao):
        self.comandos += 1
        self.linha("4", chave, informacao)

    def lista(self):
        self.comandos += 1
        self.linha("5")

    def sai(self):
        self.comandos += 1
        self.linha("0")

    def bytes(self):
        return "".join(self.partes).encode("latin-1")


def random_(rng, n):
    r = Roteiro()
    todas = chaves_distintas(rng, n + n // 2)
    presentes, ausentes = todas[:n], todas[n:]
    for k in presentes:
        r.insere(k, info(rng))
    buscas = rng.sample(presentes, n - n // 2) + ausentes[: n // 2]
    rng.shuffle(buscas)
    for k in buscas:
        r.busca(k)
    for k in rng.sample(presentes, n // 4):
        r.substitui(k, info(rng))
    r.lista()
    for k in rng.sample(presentes, n // 2):
        r.remove(k)
    r.sai()
    return r


def ordenadas(rng, n):
    return sorted(chaves_distintas(rng, n), key=lambda k: k.encode("latin-1"))


def carga_e_amostra(rng, ks):
    """Inserts the keys in the order given, looks 100 of them up, lists."""
    r = Roteiro()
    for k in ks:
        r.insere(k, info(rng))
    for k in rng.choices(ks, k=100):
        r.busca(k)
    r.lista()
    r.sai()
    return r


def carga(rng, n, descendente):
    ks = ordenadas(rng, n)
    if descendente:
        ks.reverse()
    return carga_e_amostra(rng, ks)


def hot(rng, n):
    r = Roteiro()
    ks = chaves_distintas(rng, 5000)
    for k in ks:
        r.insere(k, info(rng))
    for k in rng.choices(ks, k=n):
        r.busca(k)
    r.sai()
    return r


def carga_e_buscas(rng, ks):
    """Inserts the keys in the order given, then looks each up in that order."""
    r = Roteiro()
    for k in ks:
        r.insere(k, info(rng))
    for k in ks:
        r.busca(k)
    r.sai()
    return r


def sorted_(rng, n):
    return carga_e_buscas(rng, ordenadas(rng, n))


def zigzag(rng, n):
    ks = ordenadas(rng, n)
    return carga_e_amostra(rng, [ks[i // 2] if i % 2 == 0 else ks[n - 1 - i // 2] for i in range(n)])


def runs(rng, n):
    ks = ordenadas(rng, n)
    k = rng.randint(2, 8)
    cortes = [0] + sorted(rng.sample(range(1, n), k - 1)) + [n]
    # Each step takes the next key of a run drawn with odds by what is left of
    # it, so that the runs end together.
    vez = [i for i in range(k) for _ in range(cortes[i + 1] - cortes[i])]
    rng.shuffle(vez)
    proxima = cortes[:-1]
    ordem = []
    for i in vez:
        ordem.append(ks[proxima[i]])
        proxima[i] += 1
    return carga_e_buscas(rng, ordem)


# Accented spellings of plain letters, ISO-8859-1.
ACENTOS = {"a": "\xe1\xe0\xe2\xe3", "e": "\xe9\xea", "i": "\xed", "o": "\xf3\xf4\xf5", "u": "\xfa\xfc",
           "c": "\xe7"}


def tamanho_da_familia(rng):
    """Forms after the root: most families a few (a noun's plural and
    feminine), one in twenty verb-sized."""
    if rng.random() < 0.05:
        return rng.randint(40, 80)
    return min(80, 1 + int(rng.expovariate(0.45)))


def grafia(rng, plana):
    """The spelling of a family's stem: mostly plain, else with a capital
    (a name) or one accented letter."""
    x = rng.random()
    if x < 0.06:
        return plana[0].upper() + plana[1:]
    if x < 0.16:
        lugares = [i for i, ch in enumerate(plana) if ch in ACENTOS]
        if lugares:
            i = rng.choice(lugares)
            return plana[:i] + rng.choice(ACENTOS[plana[i]]) + plana[i + 1:]
    return plana


def familias(rng, n):
    # Stems in plain order; each family's forms extend its stem, and the
    # spelled stem keeps the family's place whatever bytes it sorts by.
    vistas = set()
    ordem = []
    plano = {}
    while len(ordem) < n:
        base = palavra(rng, 4, 10)
        if base in plano:
            continue
        plano[base] = len(plano)
        ordem.append(base)
        for _ in range(tamanho_da_familia(rng)):
            ordem.append(base + palavra(rng, 1, 8))
    ordem = ordem[:n]
    # Families in the plain order of their roots, forms kept after their root.
    grupos = {}
    raizes = []
    for k in ordem:
        if k in plano:
            raizes.append(k)
            grupos[k] = [k]
        else:
            grupos[raizes[-1]].append(k)
    lista = []
    for r in sorted(raizes):
        escrita = grafia(rng, r)
        formas = grupos[r][1:]
        rng.shuffle(formas)
        for k in [r] + formas:
            k = escrita + k[len(r):]
            # A form that repeats a key already taken gets a letter more.
            while k in vistas:
                k = k[:-1] + rng.choice(LETRAS) if len(k) >= 29 else k + rng.choice(LETRAS)
            vistas.add(k)
            lista.append(k)
    return carga_e_buscas(rng, lista)


# Option words that choose nothing; each only brings the prompt back.
OPCOES_RUINS = ["9", "-1", "6", "abc", "+", "-", "x3", "99999999999", "007x", "12abc",
                "-99999999999999999999", "\xe9"]


def mix(rng, n):
    r = Roteiro()
    pool = chaves_distintas(rng, max(8, n // 3), LETRAS * 4 + LATINAS)

    def chave():
        return rng.choice(pool)

    def longa():
        return palavra(rng, 30, 45)

    listagens = set(rng.sample(range(n), min(n, 4)))
    for i in range(n - 1):
        if rng.random() < 0.08:
            r.linha(rng.choice(OPCOES_RUINS))
        if i in listagens:
            r.lista()
            continue
        x = rng.random()
        if x < 0.30:
            k, v = chave(), info(rng)
            if rng.random() < 0.03:
                r.comandos += 1
                r.linha("1", longa())
            elif rng.random() < 0.03:
                r.comandos += 1
                r.linha("1", v, longa())
            elif rng.random() < 0.05:
                # Two words on one line: the second is the next read.
                r.comandos += 1
                r.partes.append("1 %s\t%s\r\n" % (v, k))
                r.guardadas.add(k)
                r.pico = max(r.pico, len(r.guardadas))
            else:
                r.insere(k, v if rng.random() > 0.01 else palavra(rng, 29, 29))
        elif x < 0.45:
            if rng.random() < 0.03:
                r.comandos += 1
                r.linha("2", longa())
            else:
                r.remove(chave())
        elif x < 0.75:
            if rng.random() < 0.03:
                r.comandos += 1
                r.linha("3", longa())
            elif rng.random() < 0.02:
                r.comandos += 1
                r.partes.append("3\0%s\0\n" % chave())
            else:
                r.busca(chave())
        else:
            y = rng.random()
            if y < 0.03:
                r.comandos += 1
                r.linha("4", longa())
            elif y < 0.06:
                r.comandos += 1
                r.linha("4", chave(), longa())
            else:
                r.substitui(chave(), info(rng))
    r.lista()
    r.sai()
    return r


WORKLOADS = {
    "random": random_,
    "sorted-load": lambda rng, n: carga(rng, n, False),
    "descending-load": lambda rng, n: carga(rng, n, True),
    "hot": hot,
    "mix": mix,
    "sorted": sorted_,
    "zigzag": zigzag,
    "runs": runs,
    "familias": familias,
}


def gera(workload, n, rng):
    """Returns the script's bytes and what the runner needs to know of it."""
    r = WORKLOADS[workload](random.Random("%s/%d/%d" % (workload, n, rng)), n)
    return r.bytes(), {"comandos": r.comandos, "pico": r.pico}


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("workload", choices=sorted(WORKLOADS))
    p.add_argument("n", type=int)
    p.add_argument("--rng", type=int, default=1, help="random start value (default 1)")
    p.add_argument("-o", "--output", help="file to write (default standard output)")
    p.add_argument("--meta", help="also write the command count and peak entries as JSON here")
    a = p.parse_args()
    dados, meta = gera(a.workload, a.n, a.rng)
    if a.output:
        with open(a.output, "wb") as f:
            f.write(dados)
    else:
        sys.stdout.buffer.write(dados)
    if a.meta:
        with open(a.meta, "w") as f:
            json.dump(meta, f)


if __name__ == "__main__":
    main()
