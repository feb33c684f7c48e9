// The loader's lists, read as the loader reads them (carrega_lista for each,
// then conclui_carga), and the map they leave: every key with its first
// information, in a tree at most ceil(log2(n+1)) levels deep whatever the
// order of the lists, looked at through the tree's accessors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "carrega/listas.hpp"
#include "map/map.hpp"
#include "tests/altura.hpp"
#include "tests/tree_check.hpp"

namespace {

struct linha_da_lista {
    std::string chave, informacao;
};

std::string texto(const std::vector<linha_da_lista>& linhas)
{
    std::string s;
    for (const auto& l : linhas)
        s += l.chave + " " + l.informacao + "\n";
    return s;
}

// Loads each list in turn, as the loader does, its reports kept out of the
// test's output; returns what standard error got.
std::string carrega(const std::vector<std::string>& listas, tipo_mapa* mapa)
{
    conversor c;
    EXPECT_TRUE(abre_conversor(c));
    char erros[] = "/tmp/carga_test_erros.XXXXXX";
    int fe = mkstemp(erros);
    int guardado = dup(STDERR_FILENO);
    dup2(fe, STDERR_FILENO);
    for (std::size_t i = 0; i < listas.size(); ++i) {
        char nome[] = "/tmp/carga_test_lista.XXXXXX";
        int fd = mkstemp(nome);
        EXPECT_EQ(write(fd, listas[i].data(), listas[i].size()),
                  static_cast<ssize_t>(listas[i].size()));
        lseek(fd, 0, SEEK_SET);
        relato_lista r;
        carrega_lista(("l" + std::to_string(i)).c_str(), fd, &c, false, mapa, r);
        EXPECT_FALSE(r.falhou);
        close(fd);
        unlink(nome);
    }
    conclui_carga(mapa);
    fecha_conversor(c);
    dup2(guardado, STDERR_FILENO);
    close(guardado);
    std::string s;
    lseek(fe, 0, SEEK_SET);
    char buf[4096];
    for (ssize_t n; (n = read(fe, buf, sizeof buf)) > 0;)
        s.append(buf, static_cast<std::size_t>(n));
    close(fe);
    unlink(erros);
    return s;
}

void guarda_em(const tipo_elem& e, void* dados)
{
    (*static_cast<std::map<std::string, std::string>*>(dados))[e.chave] = e.informacao;
}

std::map<std::string, std::string> conteudo(tipo_mapa* m)
{
    std::map<std::string, std::string> c;
    Percorre(guarda_em, &c, m);
    return c;
}

// Families as a dictionary lists them: roots in order, each followed by
// its forms in no order of theirs.
std::vector<linha_da_lista> familias(int raizes, std::mt19937& rng)
{
    std::vector<linha_da_lista> v;
    for (int r = 0; r < raizes; ++r) {
        char raiz[16];
        std::snprintf(raiz, sizeof raiz, "r%03d", r);
        v.push_back({raiz, "raiz"});
        std::vector<linha_da_lista> formas;
        formas.reserve(9);
        for (int f = 0; f < 1 + r % 9; ++f)
            formas.push_back({std::string(raiz) + static_cast<char>('a' + (f * 5) % 9), "forma"});
        std::shuffle(formas.begin(), formas.end(), rng);
        v.insert(v.end(), formas.begin(), formas.end());
    }
    return v;
}

}  // namespace

TEST(Carga, ATreeAtMostCeilLog2LevelsDeepWhateverTheOrderOfTheList)
{
    std::mt19937 rng(18);
    std::vector<linha_da_lista> ordenada;
    for (int i = 0; i < 300; ++i) {
        char k[16];
        std::snprintf(k, sizeof k, "k%04d", i * 7);
        ordenada.push_back({k, "i" + std::to_string(i)});
    }
    std::vector<linha_da_lista> invertida(ordenada.rbegin(), ordenada.rend());
    std::vector<linha_da_lista> embaralhada = ordenada;
    std::shuffle(embaralhada.begin(), embaralhada.end(), rng);
    const struct {
        const char* nome;
        std::vector<linha_da_lista> linhas;
    } casos[] = {
        {"sorted", ordenada},
        {"reversed", invertida},
        {"shuffled", embaralhada},
        {"families", familias(60, rng)},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        tipo_mapa* m = DefinirMapa();
        carrega({texto(caso.linhas)}, m);
        const int n = size(m->arvore);
        EXPECT_EQ(n, static_cast<int>(caso.linhas.size()));
        EXPECT_LE(altura(m->arvore), teto_log2(n));
        EXPECT_EQ(verifica_arvore(m->arvore), "");
        std::map<std::string, std::string> esperado;
        for (const auto& l : caso.linhas)
            esperado[l.chave] = l.informacao;
        EXPECT_EQ(conteudo(m), esperado);
        DestruirMapa(m);
    }
}

// Repeats are told as the lines come, within a list and across lists, while
// the lines still come in key order and after the first that does not.
TEST(Carga, TheFirstOfARepeatedKeyStaysAcrossListsWhicheverWayTheyCome)
{
    const struct {
        const char* nome;
        std::vector<std::string> listas;
        std::map<std::string, std::string> esperado;
        std::string erros;  // lines of standard error that must be there, in order
    } casos[] = {
        {"in order, then the last key again",
         {"a 1\nb 2\nc 3\nc 4\nd 5\n"},
         {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "5"}},
         "l0:4: chave repetida, fica a primeira (3)"},
        {"two sorted lists, the second repeating the first",
         {"a 1\nc 3\ne 5\n", "b 20\nc 30\nd 40\ne 50\nf 60\n"},
         {{"a", "1"}, {"b", "20"}, {"c", "3"}, {"d", "40"}, {"e", "5"}, {"f", "60"}},
         "l1:2: chave repetida, fica a primeira (3); linha ignorada: c 30\n"
         "dicionario-carrega: l1:4: chave repetida, fica a primeira (5)"},
        {"out of order, repeats of keys from before and after the turn",
         {"m 1\nn 2\na 3\nm 4\na 5\nz 6\nn 7\n"},
         {{"a", "3"}, {"m", "1"}, {"n", "2"}, {"z", "6"}},
         "l0:4: chave repetida, fica a primeira (1); linha ignorada: m 4\n"
         "dicionario-carrega: l0:5: chave repetida, fica a primeira (3); linha ignorada: a 5\n"
         "dicionario-carrega: l0:7: chave repetida, fica a primeira (2)"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        tipo_mapa* m = DefinirMapa();
        const std::string erros = carrega(caso.listas, m);
        EXPECT_EQ(conteudo(m), caso.esperado);
        EXPECT_NE(erros.find(caso.erros), std::string::npos) << erros;
        EXPECT_EQ(verifica_arvore(m->arvore), "");
        EXPECT_LE(altura(m->arvore), teto_log2(size(m->arvore)));
        DestruirMapa(m);
    }
}

// A large shuffled list, past a block of the entries' storage and several
// growths of the table of keys.
TEST(Carga, AHundredThousandShuffledLinesComeOutSeventeenLevelsDeep)
{
    std::vector<linha_da_lista> v;
    for (int i = 0; i < 100000; ++i) {
        char k[16];
        std::snprintf(k, sizeof k, "k%06d", i);
        v.push_back({k, "i" + std::to_string(i)});
    }
    std::shuffle(v.begin(), v.end(), std::mt19937(1));
    linha_da_lista repetida = v[500];  // a repeat, after all
    repetida.informacao = "outra";
    v.push_back(repetida);
    tipo_mapa* m = DefinirMapa();
    const std::string erros = carrega({texto(v)}, m);
    EXPECT_EQ(size(m->arvore), 100000);
    EXPECT_EQ(altura(m->arvore), 17);
    EXPECT_EQ(verifica_arvore(m->arvore), "");
    auto e = search(v[500].chave.c_str(), m);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::string(e->informacao),
              "i" + std::to_string(std::stoi(repetida.chave.substr(1))));
    EXPECT_NE(erros.find("l0: 100 000 entradas, 1 linha ignorada"), std::string::npos) << erros;
    DestruirMapa(m);
}
