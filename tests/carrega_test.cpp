#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "carrega/codificacao.hpp"
#include "carrega/confere.hpp"

// examina_inicio as the loader calls it: on the start of a list, up to its
// first line feed and the byte after it, or on all of it up to
// TAMANHO_EXAME.
namespace {

using namespace std::string_literals;

const char* nome(inicio i)
{
    switch (i) {
    case inicio::texto:
        return "texto";
    case inicio::bom_utf8:
        return "bom_utf8";
    case inicio::utf16:
        return "utf16";
    case inicio::nulos:
        return "nulos";
    }
    return "?";
}

TEST(ExaminaInicio, TellsEachKindOfStart)
{
    struct caso {
        std::string bytes;
        inicio esperado;
    };
    const caso casos[] = {
        {"gato felino\nc", inicio::texto},
        {"p\xe3o trigo\nc", inicio::texto},  // ISO-8859-1
        {"\xef\xbb\xbfgato felino\n", inicio::bom_utf8},
        {"\xef\xbb\xbf", inicio::bom_utf8},
        {"\xff\xfeg\0"s, inicio::utf16},
        {"\xfe\xff\0g"s, inicio::utf16},
        // No mark: ASCII or an accented first letter, in either order.
        {"g\0a\0"s, inicio::utf16},
        {"\0g\0a"s, inicio::utf16},
        {"\xe7\0a\0o\0 \0a\0\n\0"s, inicio::utf16},
        {"\0\xe7\0a\0o\0 \0a\0\n"s, inicio::utf16},
        // A NUL byte as a blank, the second byte of the list.
        {"a\0b c\nd"s, inicio::texto},
        {"\0\0\0"s, inicio::nulos},
        {"\0"s, inicio::nulos},
        {std::string(TAMANHO_EXAME, '\0'), inicio::nulos},
        {std::string(TAMANHO_EXAME - 1, '\0') + "a", inicio::texto},
        {"\0\0\0a"s, inicio::texto},
        {"a", inicio::texto},
        {"", inicio::texto},
    };
    for (const caso& c : casos)
        EXPECT_STREQ(nome(examina_inicio(c.bytes.data(), c.bytes.size())), nome(c.esperado))
            << testing::PrintToString(c.bytes.substr(0, 16));
}

}  // namespace

// The lists as main gives them to confere_listas and glossario_primeiro:
// names of files in a folder of the test's own.
namespace {

struct pasta_temporaria {
    std::string caminho;
    pasta_temporaria()
    {
        char modelo[] = "/tmp/carrega_test.XXXXXX";
        caminho = ::mkdtemp(modelo);
    }
    ~pasta_temporaria() { std::filesystem::remove_all(caminho); }
    std::string operator/(const char* nome) const { return caminho + "/" + nome; }
};

void cria(const std::string& caminho)
{
    std::FILE* f = std::fopen(caminho.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("gato felino\n", f);
    std::fclose(f);
}

TEST(ConfereListas, TakesFilesAndFifosOnly)
{
    pasta_temporaria t;
    const std::string boa = t / "boa", fifo = t / "fifo", ausente = t / "ausente";
    cria(boa);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct caso {
        std::string lista;
        bool aceita;
    };
    const caso casos[] = {
        {boa, true},          {fifo, true},          {ausente, false},   {t.caminho, false},
        {"/dev/null", false}, {"/dev/stdin", false}, {t / "x/y", false},
    };
    for (const caso& c : casos) {
        opcoes o;
        o.listas = {c.lista.c_str()};
        EXPECT_EQ(confere_listas(o), c.aceita) << c.lista;
    }
    opcoes todas;
    todas.listas = {boa.c_str(), ausente.c_str(), boa.c_str()};
    EXPECT_FALSE(confere_listas(todas));
}

TEST(GlossarioPrimeiro, PutsTheFileFirstOnce)
{
    pasta_temporaria t;
    const std::string g = t / "g", x = t / "x", elo = t / "elo";
    cria(g);
    cria(x);
    ASSERT_EQ(::symlink(g.c_str(), elo.c_str()), 0);
    struct stat st;
    ASSERT_EQ(::stat(g.c_str(), &st), 0);
    alvo a;
    a.existe = true;
    a.dispositivo = st.st_dev;
    a.inode = st.st_ino;

    opcoes o;
    o.salva = "g-como-dado";
    o.listas = {x.c_str(), elo.c_str(), g.c_str(), x.c_str()};
    glossario_primeiro(o, a);
    ASSERT_EQ(o.listas.size(), 3U);
    EXPECT_STREQ(o.listas[0], "g-como-dado");
    EXPECT_EQ(o.listas[1], x.c_str());
    EXPECT_EQ(o.listas[2], x.c_str());

    // A file that does not exist yet is no list.
    alvo novo;
    opcoes n;
    n.salva = "novo";
    n.listas = {x.c_str()};
    glossario_primeiro(n, novo);
    ASSERT_EQ(n.listas.size(), 1U);
    EXPECT_EQ(n.listas[0], x.c_str());
}

}  // namespace
