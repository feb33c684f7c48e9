// The loader's encodings as their headers promise them: a list's encoding
// told from its lines, text put in the terminal's encoding, and the
// dialogue's input and output converted at a UTF-8 terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "carrega/codificacao.hpp"
#include "carrega/terminal.hpp"
#include "io/io.hpp"
#include "tests/apoio.hpp"

namespace {

// Large records, kept out of the stack.
entrada in;
saida out;
conversao_do_terminal conversao;

struct com_conversor : ::testing::Test {
    conversor c;
    void SetUp() override { ASSERT_TRUE(abre_conversor(c)); }
    void TearDown() override { fecha_conversor(c); }
};

using Entrada = com_conversor;

// Converts texto in one call: what it wrote, and how much it took.
std::pair<std::string, std::size_t> converte_utf8(conversor& c, const std::string& texto,
                                                  bool ultimo, std::size_t cabe = 64)
{
    std::string destino(cabe, '\0');
    const char* p = texto.data();
    std::size_t n =
        utf8_para_latin1(c, p, texto.data() + texto.size(), destino.data(), cabe, ultimo);
    destino.resize(n);
    return {destino, static_cast<std::size_t>(p - texto.data())};
}

TEST_F(Entrada, CadaCaractereComoAsListasOConvertem)
{
    struct caso {
        const char* utf8;
        bool ultimo;
        const char* latin1;
        std::size_t tomados;
    };
    const std::vector<caso> casos = {
        {"gato", false, "gato", 4},
        {"p\xC3\xA3o ma\xC3\xA7\xC3\xA3", false, "p\xE3o ma\xE7\xE3", 11},
        {"5\xE2\x82\xAC", false, "5EUR", 4},  // beyond ISO-8859-1: spelled
        {"a\xE2\x80\x8B!", false, "a!", 5},   // a zero-width space: dropped
        {"x\xC3", false, "x", 1},             // cut: the rest comes later
        {"x\xE2\x82", false, "x", 1},
        {"x\xC3", true, "x\xC3", 2},           // nothing more comes: as it is
        {"x\xC0\xAF", false, "x\xC0\xAF", 3},  // overlong: not UTF-8, as it is
        {"\xE3o", false, "\xE3o", 2},          // ISO-8859-1 typed: as it is
    };
    for (const caso& k : casos) {
        auto [latin1, tomados] = converte_utf8(c, k.utf8, k.ultimo);
        EXPECT_EQ(latin1, k.latin1) << k.utf8;
        EXPECT_EQ(tomados, k.tomados) << k.utf8;
    }
    // A spelling that does not fit waits for room.
    auto [latin1, tomados] = converte_utf8(c, "ab\xE2\x82\xAC", false, 4);
    EXPECT_EQ(latin1, "ab");
    EXPECT_EQ(tomados, 2u);
}

// A character cut between two reads reaches the dialogue whole, as one
// byte: the reads come from a socket that keeps each message apart.
TEST_F(Entrada, UmCaractereCortadoEntreDuasLeiturasChegaInteiro)
{
    int par[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, par), 0);
    const std::string partes[] = {"1 informa\xC3", "\xA7\xC3", "\xA3o cora\xE2\x82", "\xAC"};
    for (const std::string& p : partes)
        ASSERT_EQ(write(par[1], p.data(), p.size()), static_cast<ssize_t>(p.size()));
    close(par[1]);
    std::string texto;
    abre_saida(out, texto);
    abre_entrada(in, par[0], false, &out);
    converte_dialogo(conversao, c, in, out);
    char palavra[30];
    std::vector<std::string> lidas;
    while (le_palavra(in, palavra, 29) == lido::palavra)
        lidas.emplace_back(palavra);
    EXPECT_EQ(lidas, (std::vector<std::string>{"1", "informa\xE7\xE3o", "coraEUR"}));
    EXPECT_FALSE(in.erro);
    close(par[0]);
}

TEST_F(Entrada, ASaidaSaiEmUtf8MesmoMaiorQueOBuffer)
{
    std::string texto;
    abre_saida(out, texto);
    abre_entrada(in, "", 0, &out);
    converte_dialogo(conversao, c, in, out);
    escreve_literal(out, " O elemento n\xE3o esta presente\n");
    ASSERT_TRUE(descarrega(out));
    EXPECT_EQ(texto, " O elemento n\xC3\xA3o esta presente\n");
    // Written past the buffer at once, and then in pieces.
    texto.clear();
    const std::string grande(3 * sizeof out.buf + 7, '\xE7');
    escreve(out, grande.data(), grande.size());
    for (int i = 0; i < 70000; ++i)
        escreve_literal(out, "\xE3");
    ASSERT_TRUE(descarrega(out));
    std::string esperado;
    for (std::size_t i = 0; i < grande.size(); ++i)
        esperado += "\xC3\xA7";
    for (int i = 0; i < 70000; ++i)
        esperado += "\xC3\xA3";
    EXPECT_EQ(texto, esperado);
}

// The list's encoding, its bytes given in pieces of every size.
codificacao em_pedacos(const std::string& lista, std::size_t pedaco)
{
    exame_da_lista x;
    for (std::size_t i = 0; i < lista.size(); i += pedaco) {
        std::size_t n = std::min(pedaco, lista.size() - i);
        examina(x, lista.data() + i, lista.data() + i + n);
    }
    return conclui(x);
}

TEST(CodificacaoDaLista, LidaDasLinhasQueContam)
{
    struct caso {
        const char* lista;
        codificacao esperada;
    };
    const std::vector<caso> casos = {
        {"gato felino\ncao canino\n", codificacao::ascii},
        {"p\xE3o trigo\n", codificacao::latin1},
        {"p\xC3\xA3o trigo\n", codificacao::utf8},
        {"p\xE3o trigo\np\xC3\xA3o trigo", codificacao::utf8},  // mixed: UTF-8
        {"\xEF\xBB\xBFgato felino\n", codificacao::utf8},       // the mark
        {"  # cora\xC3\xA7\xC3\xA3o\np\xE3o trigo\n", codificacao::latin1},
        {"# p\xE3o\n\t# x\xE7\n#\n", codificacao::ascii},
        {"#p\xE3o p\xE3o\n", codificacao::latin1},        // a key, not a comment
        {"x\xC0\xAF barra\n", codificacao::latin1},       // overlong
        {"x\xED\xA0\x80 s\n", codificacao::latin1},       // a surrogate
        {"p\xC3\xA3o\xC3 trigo\n", codificacao::latin1},  // a character cut
        {"p\xC3\n\xA3o trigo\n", codificacao::latin1},    // ... by a line feed
    };
    for (const caso& k : casos)
        for (std::size_t pedaco : {1, 2, 3, 5, 64})
            EXPECT_EQ(em_pedacos(k.lista, pedaco), k.esperada)
                << k.lista << " in pieces of " << pedaco;
}

TEST(CodificacaoDaLista, ADuvidaComecaNaPrimeiraLinhaQueNaoEUtf8)
{
    exame_da_lista x;
    const std::string lista = "gato felino\n# p\xE3o\nma\xE7\xE3 fruta\ncao canino\n";
    examina(x, lista.data(), lista.data() + lista.size());
    EXPECT_EQ(x.duvida, lista.find("\ncao"));
    EXPECT_FALSE(x.decidida);
}

// A list in a pipe, its writing end closed.
int cano_com(const std::string& bytes)
{
    int p[2];
    if (pipe(p) != 0)
        return -1;
    if (write(p[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return -1;
    close(p[1]);
    return p[0];
}

// What each read gives, and the encoding known after it.
std::vector<std::pair<std::string, codificacao>> leituras(int fd)
{
    static leitor_de_lista l;
    abre_leitor(l, fd);
    std::vector<std::pair<std::string, codificacao>> lidas;
    char buf[64];
    for (ssize_t n; (n = le_lista(l, buf, sizeof buf, 1)) > 0;)
        lidas.emplace_back(std::string(buf, static_cast<std::size_t>(n)), codificacao_lida(l));
    lidas.emplace_back("<fim>", codificacao_lida(l));
    close(fd);
    return lidas;
}

TEST(LeitorDeLista, UmaLinhaEmDuvidaEsperaPeloQueADecide)
{
    using L = std::vector<std::pair<std::string, codificacao>>;
    const std::string latin1 = "gato felino\np\xE3o trigo\n";
    const std::string mista = "gato felino\np\xE3o trigo\np\xC3\xA3o broa\n";
    // A file is read ahead at once: everything goes out, the answer known.
    EXPECT_EQ(leituras(descritor(latin1)),
              (L{{latin1, codificacao::latin1}, {"<fim>", codificacao::latin1}}));
    EXPECT_EQ(leituras(descritor(mista)),
              (L{{mista, codificacao::utf8}, {"<fim>", codificacao::utf8}}));
    // A pipe gives out all but the line feed of the line that leaves the
    // question open, and holds it and what follows until the end or a UTF-8
    // line settles it (here in the same read).
    EXPECT_EQ(leituras(cano_com(latin1)), (L{{"gato felino\np\xE3o trigo", codificacao::ascii},
                                             {"\n", codificacao::latin1},
                                             {"<fim>", codificacao::latin1}}));
    EXPECT_EQ(leituras(cano_com(mista)),
              (L{{mista, codificacao::utf8}, {"<fim>", codificacao::utf8}}));
    const std::string ascii = "gato felino\n# p\xE3o\n";
    EXPECT_EQ(leituras(cano_com(ascii)),
              (L{{ascii, codificacao::ascii}, {"<fim>", codificacao::ascii}}));
}

// A list of many MiB through a pipe, written as it is read: what the
// reader gives out, read after read, and whether it held bytes on disk.
struct lido_do_cano {
    std::string bytes;
    codificacao cod;
    bool transbordou = false;
    std::size_t retidos = 0;  // the most bytes held in memory at once
};
lido_do_cano le_do_cano(const std::string& lista)
{
    int p[2];
    EXPECT_EQ(pipe(p), 0);
    std::thread escritor([&] {
        for (std::size_t i = 0; i < lista.size();) {
            ssize_t w = write(p[1], lista.data() + i, lista.size() - i);
            if (w <= 0)
                break;
            i += static_cast<std::size_t>(w);
        }
        close(p[1]);
    });
    static leitor_de_lista l;
    abre_leitor(l, p[0]);
    lido_do_cano r;
    static char buf[1 << 16];
    for (ssize_t n; (n = le_lista(l, buf, sizeof buf, 1)) > 0;) {
        r.bytes.append(buf, static_cast<std::size_t>(n));
        r.transbordou = r.transbordou || l.transbordo >= 0;
        r.retidos = std::max(r.retidos, l.guardados.capacity());
    }
    r.cod = codificacao_lida(l);
    escritor.join();
    close(p[0]);
    return r;
}

// Past a few MiB held, a pipe's list goes to a temporary file and comes back
// whole and in order; a long line that counts for nothing is not held.
TEST(LeitorDeLista, OQueUmCanoRetemVaiParaODiscoEVoltaInteiro)
{
    const char* pasta = std::getenv("TMPDIR");
    int teste = open(pasta && *pasta ? pasta : "/tmp", O_TMPFILE | O_RDWR, 0600);
    if (teste < 0)
        GTEST_SKIP() << "no nameless temporary file can be made here";
    close(teste);
    std::string lista = "gato felino\np\xE3o trigo\n";
    while (lista.size() < (12u << 20))
        lista += "chave" + std::to_string(lista.size()) + "\xE7 informa\xE7\xE3o\n";
    lido_do_cano latin1 = le_do_cano(lista);
    EXPECT_TRUE(latin1.transbordou);
    EXPECT_LT(latin1.retidos, 9u << 20);
    EXPECT_EQ(latin1.cod, codificacao::latin1);
    EXPECT_TRUE(latin1.bytes == lista);

    // Settled late by a UTF-8 line, after the held bytes.
    lido_do_cano mista = le_do_cano(lista + "p\xC3\xA3o broa\n");
    EXPECT_TRUE(mista.transbordou);
    EXPECT_EQ(mista.cod, codificacao::utf8);
    EXPECT_TRUE(mista.bytes == lista + "p\xC3\xA3o broa\n");

    const std::string longa = "gato " + std::string(20u << 20, 'x') + "\n";
    lido_do_cano ascii = le_do_cano(longa);
    EXPECT_FALSE(ascii.transbordou);
    EXPECT_LT(ascii.retidos, 1u << 20);
    EXPECT_EQ(ascii.cod, codificacao::ascii);
    EXPECT_TRUE(ascii.bytes == longa);
}

struct Terminal : com_conversor {
    void TearDown() override
    {
        codificacao_do_terminal = codificacao::latin1;
        com_conversor::TearDown();
    }
};

TEST_F(Terminal, OTextoNaCodificacaoDoTerminal)
{
    struct caso {
        codificacao terminal;
        bool utf8;  // the text's
        const char* texto;
        const char* visto;
    };
    const std::vector<caso> casos = {
        {codificacao::utf8, false, "p\xE3o", "p\xC3\xA3o"},
        // Bytes of ISO-8859-1 that happen to form UTF-8 are still its own.
        {codificacao::utf8, false, "\xC3\xA9t\xE9", "\xC3\x83\xC2\xA9t\xC3\xA9"},
        {codificacao::utf8, true, "p\xC3\xA3o", "p\xC3\xA3o"},
        // A line of a UTF-8 list that is not UTF-8: its odd bytes as ISO-8859-1.
        {codificacao::utf8, true, "ma\xE7\xE3 \xC3\xA9", "ma\xC3\xA7\xC3\xA3 \xC3\xA9"},
        {codificacao::latin1, false, "p\xE3o \xC3\xA9", "p\xE3o \xC3\xA9"},
        {codificacao::latin1, true, "p\xC3\xA3o 5\xE2\x82\xAC", "p\xE3o 5EUR"},
        {codificacao::latin1, true, "p\xE3o x\xC0\xAF", "p\xE3o x\xC0\xAF"},
    };
    for (const caso& k : casos) {
        codificacao_do_terminal = k.terminal;
        std::string visto;
        para_o_terminal(c, k.texto, k.utf8, visto);
        EXPECT_EQ(visto, k.visto) << k.texto;
    }
}

}  // namespace
