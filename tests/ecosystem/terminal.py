"""The program as a person meets it at a terminal, in a pseudo-terminal.

usage: terminal.py PROGRAM CASE...   CASE is lista, progresso, luit, luit-lista,
                                     utf8 or latin1

lista       the word-list loader beside PROGRAM: a list loaded, a bad line
            and the summary reported on the screen, then the keyboard; the
            menu must reach the screen while the loader waits, a typed lookup
            must be answered, and option 0 must end the loader with no
            further key; Ctrl-D ends it too, on a fresh line.
progresso   a load that runs past a second shows a progress line, erased
            before the summary.
luit        the program under luit on a UTF-8 terminal: "nao" with its tilde
            reaches the screen as UTF-8, and accented words typed in UTF-8
            arrive as single ISO-8859-1 bytes.
luit-lista  the loader with a UTF-8 list, under luit on a UTF-8 terminal,
            told with -l that its own terminal is ISO-8859-1.
utf8        the loader at a UTF-8 terminal without luit (the C.UTF-8 locale):
            a UTF-8 list and an ISO-8859-1 one loaded together, their reports
            in UTF-8, then accented keys typed, found, replaced and listed,
            every byte on the screen UTF-8; the exit status is the loader's.
latin1      the same session in the C locale: every byte ISO-8859-1, the
            dialogue's as the program writes it.

Only the standard library is used, so the test needs nothing but luit.  Exit
status 77 means skipped (luit missing), unless DICIONARIO_EXIGE_FERRAMENTAS
is set, as in CI, where a missing tool is a failure.
"""

import os
import pty
import select
import shutil
import signal
import sys
import tempfile
import time

SKIP = 77
# Generous: the deadline only stops a test that hangs, it measures nothing.
PRAZO = 30.0


class Falha(Exception):
    pass


class Terminal:
    """A program on the slave side of a pseudo-terminal; we are the screen
    and the keyboard."""

    def __init__(self, argv, cwd=None, local="C.UTF-8"):
        env = dict(os.environ, TERM="dumb", LC_ALL=local, LANG=local)
        env.pop("LANGUAGE", None)
        pid, fd = pty.fork()
        if pid == 0:
            try:
                if cwd:
                    os.chdir(cwd)
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid = pid
        self.fd = fd
        self.tela = b""  # every byte that reached the screen, CR removed
        self.bruta = b""  # the same bytes as they came
        self.visto = 0  # where the next wait starts looking
        self.fechada = False

    def _le(self, ate):
        resto = ate - time.monotonic()
        if resto <= 0 or self.fechada:
            return False
        pronto, _, _ = select.select([self.fd], [], [], resto)
        if not pronto:
            return False
        try:
            dados = os.read(self.fd, 65536)
        except OSError:  # EIO: the other side closed
            dados = b""
        if not dados:
            self.fechada = True
            return False
        self.bruta += dados
        self.tela += dados.replace(b"\r", b"")
        return True

    def espera(self, texto):
        """Waits until texto shows on the screen after what was seen so far."""
        ate = time.monotonic() + PRAZO
        while True:
            i = self.tela.find(texto, self.visto)
            if i >= 0:
                self.visto = i + len(texto)
                return
            if not self._le(ate):
                raise Falha(
                    "the screen never showed %r; after the last match it shows:\n%r"
                    % (texto, self.tela[self.visto:][-1500:])
                )

    def digita(self, texto):
        os.write(self.fd, texto)

    def fim(self):
        """Reads the screen until the program ends; returns its exit status."""
        ate = time.monotonic() + PRAZO
        while self._le(ate):
            pass
        while time.monotonic() < ate:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                os.close(self.fd)
                return os.waitstatus_to_exitcode(status)
            time.sleep(0.05)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        raise Falha("the program did not end")


def utf8(s):
    return s.encode("utf-8")


def latin1(s):
    return s.encode("iso-8859-1")


MENU_OPCAO = b" (0) Sair \n Opcao: "
CORACAO = "cora\u00e7\u00e3o"  # 7 letters: 9 bytes in UTF-8, 7 in ISO-8859-1
# 29 accented letters: fits the limit only as ISO-8859-1, one byte each.
LONGA_29 = "\u00e7\u00e3\u00e9" * 9 + "\u00f5\u00fa"
LONGA_30 = LONGA_29 + "\u00ea"
RECUSA_LONGA = b" * Palavra com mais de 29 caracteres: operacao cancelada"


def comando(t, opcao, *passos):
    """At the menu, the option; then for each (prompt, word) the word, once
    the prompt shows."""
    t.espera(MENU_OPCAO)
    t.digita(opcao + b"\n")
    for pergunta, palavra in passos:
        t.espera(pergunta)
        t.digita(palavra + b"\n")


def insere(t, informacao, chave):
    comando(t, b"1", (b"   informacao: ", informacao), (b"   chave: ", chave))


def busca(t, chave):
    t.espera(MENU_OPCAO)
    t.digita(b"3\n")
    t.espera(b"digite-a:\n  ")
    t.digita(chave + b"\n")


def caso_luit(prog):
    t = Terminal(["luit", "-encoding", "ISO-8859-1", "--", prog])
    # The refusal of a removal holds the program's one byte 0xE3.
    t.espera(MENU_OPCAO)
    t.digita(b"2\n")
    t.espera(b" chave: ")
    t.digita(b"ausente\n")
    t.espera(utf8(" O elemento n\u00e3o esta presente na lista\n"))

    insere(t, utf8("m\u00fasculo"), utf8(CORACAO))
    t.espera(utf8(" * A Palavra inserida foi: %s (m\u00fasculo)\n" % CORACAO))
    insere(t, b"vinte-e-nove", utf8(LONGA_29))
    t.espera(utf8(" * A Palavra inserida foi: %s (vinte-e-nove)\n" % LONGA_29))
    insere(t, b"trinta", utf8(LONGA_30))
    t.espera(RECUSA_LONGA)

    busca(t, utf8(CORACAO))
    t.espera(utf8(" * A informacao associada a chave eh: m\u00fasculo\n"))
    # A key 7 bytes long takes 22 more letters to reach the limit.
    chave_cheia = CORACAO + "a" * 22
    insere(t, b"cheia", utf8(chave_cheia))
    t.espera(utf8(" * A Palavra inserida foi: %s (cheia)\n" % chave_cheia))
    insere(t, b"cheia-demais", utf8(chave_cheia + "a"))
    t.espera(RECUSA_LONGA)

    t.espera(MENU_OPCAO)
    t.digita(b"5\n")
    # In byte order: c-o-r-a-0xE7..., the longer key after its prefix, and
    # the key starting with 0xE7 after every ASCII one.
    t.espera(
        utf8(
            " O nosso Mapa eh o que segue:\n\n\n "
            "\n %s (m\u00fasculo) \n "
            "\n %s (cheia) \n "
            "\n %s (vinte-e-nove) \n " % (CORACAO, chave_cheia, LONGA_29)
        )
    )
    t.espera(MENU_OPCAO)
    t.digita(b"0\n")
    status = t.fim()
    if status != 0:
        raise Falha("exit status %d under luit" % status)


def escreve_lista(pasta, linhas, codificacao):
    caminho = os.path.join(pasta, "lista.txt")
    with open(caminho, "wb") as f:
        f.write("".join(l + "\n" for l in linhas).encode(codificacao))


def carregador(prog):
    return os.path.join(os.path.dirname(prog), "dicionario-carrega")


def carrega_e_usa(prog, argumentos, linhas, codificacao, aviso, resumo, pergunta, resposta):
    with tempfile.TemporaryDirectory() as pasta:
        escreve_lista(pasta, linhas, codificacao)
        t = Terminal(argumentos(carregador(prog)), cwd=pasta)
        t.espera(aviso)
        # Then the summary, and then the menu waits for the keyboard
        # (busca waits for it before typing).
        t.espera(resumo)
        busca(t, pergunta)
        t.espera(b" * A informacao associada a chave eh: " + resposta + b"\n")
        t.espera(MENU_OPCAO)
        t.digita(b"0\n")
        t.espera(b"\n \n ")
        # The program has ended, and with it the loader: no key is needed.
        status = t.fim()
        if status != 0:
            raise Falha("the loader ended with status %d" % status)


LINHA_RUIM = b"dicionario-carrega: lista.txt:3: 1 palavra, esperadas 2 (chave informacao); linha ignorada: "


def caso_lista(prog):
    linhas = ["gato felino", "cao canino", "vaca", "gato bichano", "ovelha ovino"]
    carrega_e_usa(
        prog,
        lambda carrega: [carrega, "lista.txt"],
        linhas,
        "ascii",
        LINHA_RUIM + b"vaca\n",
        b"dicionario-carrega: lista.txt: 3 entradas, 2 linhas ignoradas\n",
        b"gato",
        b"felino",  # the first of a repeated key stays
    )
    caso_lista_ctrl_d(prog)


def caso_lista_ctrl_d(prog):
    """Ctrl-D at the menu ends the loader as it ends the program, and the
    shell's prompt then starts on a line of its own."""
    with tempfile.TemporaryDirectory() as pasta:
        escreve_lista(pasta, ["gato felino"], "ascii")
        t = Terminal([carregador(prog), "lista.txt"], cwd=pasta)
        t.espera(b"dicionario-carrega: lista.txt: 1 entrada\n")
        t.espera(MENU_OPCAO)
        t.digita(b"\x04")
        status = t.fim()
        if status != 0:
            raise Falha("Ctrl-D: the loader ended with status %d" % status)
        if not t.tela.endswith(MENU_OPCAO + b"\n"):
            raise Falha("Ctrl-D: the screen ends with %r" % t.tela[-40:])


def caso_luit_lista(prog):
    linhas = ["p\u00e3o trigo", CORACAO + " m\u00fasculo", "ma\u00e7\u00e3", "pre\u00e7o 5\u20ac"]
    carrega_e_usa(
        prog,
        lambda carrega: ["luit", "-encoding", "ISO-8859-1", "--", carrega, "-l", "lista.txt"],
        linhas,
        "utf-8",
        # The report quotes the line in the terminal's ISO-8859-1, which luit
        # shows as UTF-8.
        LINHA_RUIM + utf8("ma\u00e7\u00e3\n"),
        b"dicionario-carrega: lista.txt: 3 entradas (UTF-8), 1 linha ignorada, 1 linha mudada pela conversao\n",
        utf8(CORACAO),
        utf8("m\u00fasculo"),
    )


def caso_progresso(prog):
    """A list that comes slowly, through a FIFO: past a second, the line
    count shows in place, and is erased before the summary."""
    with tempfile.TemporaryDirectory() as pasta:
        fifo = os.path.join(pasta, "lenta")
        os.mkfifo(fifo)
        t = Terminal([carregador(prog), "lenta"], cwd=pasta)
        w = os.open(fifo, os.O_WRONLY)
        os.write(w, b"".join(b"k%05d i\n" % i for i in range(1000)))
        time.sleep(1.3)
        os.write(w, b"".join(b"k%05d i\n" % i for i in range(1000, 2000)))
        t.espera(b"dicionario-carrega: lenta: 2 000 linhas lidas")
        os.close(w)
        resumo = b"dicionario-carrega: lenta: 2 000 entradas"
        t.espera(resumo + b"\n")
        apagada = b"\r" + b" " * len(b"dicionario-carrega: lenta: 2 000 linhas lidas") + b"\r" + resumo
        if apagada not in t.bruta:
            raise Falha("the progress line was not erased: %r" % t.bruta[-300:])
        t.espera(MENU_OPCAO)
        t.digita(b"0\n")
        status = t.fim()
        if status != 0:
            raise Falha("the loader ended with status %d" % status)


def sessao_acentuada(prog, local, cod, outra):
    """Two lists, one in each encoding, and a session over them at a
    terminal that speaks cod, the locale saying so; outra is the summary's
    note for the list that is not in the terminal's encoding."""
    t8 = lambda s: s.encode(cod)
    with tempfile.TemporaryDirectory() as pasta:
        with open(os.path.join(pasta, "u.txt"), "wb") as f:
            f.write(utf8("p\u00e3o trigo\n%s m\u00fasculo\nma\u00e7\u00e3\npre\u00e7o 5\u20ac\n" % CORACAO))
        with open(os.path.join(pasta, "l.txt"), "wb") as f:
            f.write(latin1("a\u00e7\u00facar doce\n%s \u00f3rg\u00e3o\n" % CORACAO))
        t = Terminal([carregador(prog), "u.txt", "l.txt"], cwd=pasta, local=local)
        c = "dicionario-carrega: "
        nota_u, nota_l = ("", outra) if cod == "utf-8" else (outra, "")
        t.espera(t8(c + "u.txt:3: 1 palavra, esperadas 2 (chave informacao); linha ignorada: ma\u00e7\u00e3\n"))
        # The line the conversion changes, as the list has it where the
        # terminal can show it.
        euro = "\u20ac" if cod == "utf-8" else "?"
        t.espera(t8(c + "u.txt:4: a conversao para ISO-8859-1 muda a linha: pre\u00e7o 5%s fica "
                    "pre\u00e7o 5EUR\n" % euro))
        t.espera(t8(c + "u.txt: 3 entradas%s, 1 linha ignorada, 1 linha mudada pela conversao\n"
                    % nota_u))
        # The information kept, from the map, and the line, from the list,
        # both quoted in the terminal's encoding.
        t.espera(t8(c + "l.txt:2: chave repetida, fica a primeira (m\u00fasculo); linha ignorada: "
                    "%s \u00f3rg\u00e3o\n" % CORACAO))
        t.espera(t8(c + "l.txt: 1 entrada%s, 1 linha ignorada\n" % nota_l))
        busca(t, t8("a\u00e7\u00facar"))
        t.espera(b" * A informacao associada a chave eh: doce\n")
        busca(t, t8("pre\u00e7o"))
        t.espera(b" * A informacao associada a chave eh: 5EUR\n")
        # 29 letters fit, a byte each in the dialogue, 30 do not.
        insere(t, b"vinte-e-nove", t8(LONGA_29))
        t.espera(t8(" * A Palavra inserida foi: %s (vinte-e-nove)\n" % LONGA_29))
        insere(t, b"trinta", t8(LONGA_30))
        t.espera(RECUSA_LONGA)
        comando(t, b"4", (b" chave: ", t8("p\u00e3o")),
                (b" informacao a ser inserida: ", t8("centeio-e-cevada\u00e7")))
        t.espera(t8("  Chave: p\u00e3o \t \t (centeio-e-cevada\u00e7) "))
        comando(t, b"2", (b" chave: ", t8("l\u00e3")))
        t.espera(t8(" O elemento n\u00e3o esta presente na lista\n"))
        t.espera(MENU_OPCAO)
        t.digita(b"5\n")
        t.espera(
            t8(
                " O nosso Mapa eh o que segue:\n\n\n "
                "\n a\u00e7\u00facar (doce) \n "
                "\n %s (m\u00fasculo) \n "
                "\n pre\u00e7o (5EUR) \n "
                "\n p\u00e3o (centeio-e-cevada\u00e7) \n "
                "\n %s (vinte-e-nove) \n " % (CORACAO, LONGA_29)
            )
        )
        t.espera(MENU_OPCAO)
        t.digita(b"0\n")
        status = t.fim()
        if status != 0:
            raise Falha("the loader ended with status %d" % status)
        # Every byte of ISO-8859-1 is a letter of it: at an ISO-8859-1
        # terminal the screen must only not be UTF-8.
        try:
            t.tela.decode("utf-8")
            em_utf8 = True
        except UnicodeDecodeError as e:
            em_utf8 = False
            erro = e
        if em_utf8 and cod != "utf-8":
            raise Falha("the screen is UTF-8, not %s" % cod)
        if not em_utf8 and cod == "utf-8":
            raise Falha("the screen is not UTF-8: %s" % erro)
        # A list that cannot be read ends the loader with its own status,
        # the reason on the screen.
        t = Terminal([carregador(prog), "naoexiste.txt"], cwd=pasta, local=local)
        t.espera(b"dicionario-carrega: naoexiste.txt: nao existe\n")
        status = t.fim()
        if status != 2:
            raise Falha("a missing list: status %d, expected 2" % status)


def caso_utf8(prog):
    sessao_acentuada(prog, "C.UTF-8", "utf-8", " (ISO-8859-1)")


def caso_latin1(prog):
    sessao_acentuada(prog, "C", "iso-8859-1", " (UTF-8)")


CASOS = {
    "lista": (caso_lista, []),
    "progresso": (caso_progresso, []),
    "luit": (caso_luit, ["luit"]),
    "luit-lista": (caso_luit_lista, ["luit", "iconv"]),
    "utf8": (caso_utf8, []),
    "latin1": (caso_latin1, []),
}


def main():
    if len(sys.argv) < 3 or any(c not in CASOS for c in sys.argv[2:]):
        sys.exit("usage: terminal.py PROGRAM {%s}..." % ",".join(CASOS))
    prog = os.path.abspath(sys.argv[1])
    exige = bool(os.environ.get("DICIONARIO_EXIGE_FERRAMENTAS"))
    pulados = 0
    for nome in sys.argv[2:]:
        caso, ferramentas = CASOS[nome]
        faltam = [f for f in ferramentas if shutil.which(f) is None]
        if faltam:
            print("SKIP %s: %s not installed" % (nome, " ".join(faltam)))
            if exige:
                sys.exit("%s is required here" % " ".join(faltam))
            pulados += 1
            continue
        try:
            caso(prog)
        except Falha as e:
            print("FAIL %s: %s" % (nome, e))
            sys.exit(1)
        print("ok %s" % nome)
    if pulados == len(sys.argv) - 2:
        sys.exit(SKIP)


if __name__ == "__main__":
    main()
