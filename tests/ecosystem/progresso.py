"""The loader's progress line over a regular file, in a pseudo-terminal: the
share of the list's bytes read shows beside the line count.

usage: progresso.py PROGRAM

A list from a FIFO, held open past a second, starts the progress line (a
FIFO has no size, so no share); the regular list after it is read in blocks
of 64 KiB, and its first block of four is the first rewrite after the pause:
"(25%)".  Only the standard library is used, and terminal.py's screen.
"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal import MENU_OPCAO, Falha, Terminal, carregador  # noqa: E402

# 16 bytes a line: 4 096 lines to a block of 64 KiB, four blocks.
LINHAS = 16384


def caso(prog):
    with tempfile.TemporaryDirectory() as pasta:
        with open(os.path.join(pasta, "regular"), "wb") as f:
            f.write(b"".join(b"k%09d i%03d\n" % (i, i % 1000) for i in range(LINHAS)))
        fifo = os.path.join(pasta, "lenta")
        os.mkfifo(fifo)
        t = Terminal([carregador(prog), "lenta", "regular"], cwd=pasta)
        w = os.open(fifo, os.O_WRONLY)
        os.write(w, b"a 1\n")
        time.sleep(1.3)
        os.write(w, b"b 2\n")
        t.espera(b"dicionario-carrega: lenta: 2 linhas lidas")
        # A rewrite waits a quarter of a second after the last.
        time.sleep(0.5)
        os.close(w)
        t.espera(b"dicionario-carrega: regular: 4 096 linhas lidas (25%)")
        for texto in (b"dicionario-carrega: regular: 16 384 entradas\n", MENU_OPCAO):
            t.espera(texto)
        t.digita(b"0\n")
        if t.fim() != 0:
            raise Falha("the loader did not end with status 0")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: progresso.py PROGRAM")
    try:
        caso(os.path.abspath(sys.argv[1]))
    except Falha as e:
        print("FAIL progresso-regular: %s" % e)
        sys.exit(1)
    print("ok progresso-regular")


if __name__ == "__main__":
    main()
