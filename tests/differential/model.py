# A second, independent statement of the dialogue, written from its texts in
# a few lines of Python, against which the program is compared on random
# scripts.  run() takes the whole input and returns the whole output.

WHITE = b" \t\n\v\f\r\0"
CONFIRM = b" * Confirmacao...\n  * ...\n "
LONG = b" * Palavra com mais de 29 caracteres: operacao cancelada\n "
ABSENT = b"   * O elemento nao esta no mapa \n"
MENU = (b" \n  Por favor selecione uma das operacoes listados abaixo \n"
        b" (1) Insercao \n (2) Remocao \n (3) Busca \n (4) Substituicao \n"
        b" (5) Impressao \n (0) Sair \n")

EOF_, TOO_LONG = object(), object()


def run(data, tty=False):
    out = bytearray()
    pos = 0
    entries = {}

    def skip():
        nonlocal pos
        while pos < len(data) and data[pos] in WHITE:
            pos += 1
        return pos < len(data)

    def word():
        nonlocal pos
        if not skip():
            return EOF_
        start = pos
        while pos < len(data) and data[pos] not in WHITE:
            pos += 1
        return data[start:pos]

    def option():
        """An int, None for a word that is not a number, EOF_ at the end."""
        nonlocal pos
        if not skip():
            return EOF_
        negative = data[pos:pos + 1] == b"-"
        if data[pos] in b"+-":
            pos += 1
        start = pos
        while pos < len(data) and 48 <= data[pos] <= 57:
            pos += 1
        if pos == start:
            while pos < len(data) and data[pos] not in WHITE:
                pos += 1
            return None
        value = int(data[start:pos])
        return -value if negative else value

    def ask(prompt):
        out.extend(prompt)
        w = word()
        if w is not EOF_ and len(w) > 29:
            out.extend(LONG)
            return TOO_LONG
        return w

    def asks(*prompts):
        """The words for the prompts, or EOF_ / TOO_LONG for the first failure."""
        words = []
        for p in prompts:
            w = ask(p)
            if w is EOF_ or w is TOO_LONG:
                return w
            words.append(w)
        return words

    out.extend(b" Este programa compoe um dicionario \n " + b"-" * 37 + b" \n ")
    while True:
        out.extend(MENU)
        op = -1
        while op is not EOF_ and not (isinstance(op, int) and 0 <= op <= 5):
            out.extend(b" Opcao: ")
            op = option()
        w = None
        if op == 1:
            out.extend(b" Por favor forneca o elemento a ser inserido na lista\n")
            w = asks(b"   informacao: ", b"   chave: ")
            if isinstance(w, list):
                info, key = w
                if key in entries:
                    out.extend(b" A  insercao nao foi possivel, pois ja existe nesse mapa"
                               b" um elemento com a  mesma chave \n ")
                else:
                    entries[key] = info
                    out.extend(CONFIRM + b" * Insercao realizada com sucesso!!!...Obaaaaaa!!!\n "
                               b" * A Palavra inserida foi: " + key + b" (" + info + b")\n")
        elif op == 2:
            out.extend(b"Por favor forneca o elemento a ser removido da lista \n")
            w = asks(b" chave: ")
            if isinstance(w, list):
                key = w[0]
                if key in entries:
                    out.extend(CONFIRM + b" * Remocao realizada com sucesso \n " + key +
                               b", (" + entries.pop(key) + b")")
                else:
                    out.extend(b" O elemento n\xe3o esta presente na lista\n ")
        elif op == 3:
            w = asks(b"   Para buscar uma determinada palavra, digite-a:\n  ")
            if isinstance(w, list):
                key = w[0]
                if key in entries:
                    out.extend(b"\n * A informacao associada a chave eh: " + entries[key] + b"\n")
                else:
                    out.extend(ABSENT)
        elif op == 4:
            out.extend(b" Para substituir um elemento da lista siga os passos subsequentes: \n")
            w = asks(b" chave: ", b" informacao a ser inserida: ")
            if isinstance(w, list):
                key, info = w
                if key in entries:
                    entries[key] = info
                    out.extend(CONFIRM + b"\n  O elemento foi substituido!!!\n  Chave: " + key +
                               b" \t \t (" + info + b") ")
                else:
                    out.extend(CONFIRM + ABSENT)
        elif op == 5:
            out.extend(b"\n O nosso Mapa eh o que segue:\n\n\n ")
            for key in sorted(entries):
                out.extend(b"\n " + key + b" (" + entries[key] + b") \n ")
        if op is EOF_ or w is EOF_:
            if tty:
                out.extend(b"\n")
            return bytes(out)
        out.extend(b"\n \n ")
        if op == 0:
            return bytes(out)
