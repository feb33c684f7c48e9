#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "io/io.hpp"
#include "map/map.hpp"
#include "tests/tree_check.hpp"

namespace {

tipo_elem elem(const char* chave, const char* informacao)
{
    tipo_elem e{};
    std::strcpy(e.chave, chave);
    std::strcpy(e.informacao, informacao);
    return e;
}

struct Mapa : ::testing::Test {
    tipo_mapa* m = DefinirMapa();
    ~Mapa() override { DestruirMapa(m); }
    std::string informacao(const char* chave)
    {
        auto e = search(chave, m);
        return e ? e->informacao : "<ausente>";
    }
    std::string imprime()
    {
        std::string texto;
        saida s;
        abre_saida(s, texto);
        saida* antes = saida_corrente;
        saida_corrente = &s;
        Imprime(m);
        descarrega(s);
        saida_corrente = antes;
        return texto;
    }
};

TEST_F(Mapa, NewMapIsEmpty)
{
    EXPECT_EQ(search("qualquer", m), nullptr);
    EXPECT_EQ(Remove("qualquer", m), nullptr);
    EXPECT_EQ(replace(elem("qualquer", "x"), m), 0);
    EXPECT_EQ(imprime(), "");
}

TEST_F(Mapa, InsertRefusesAPresentKeyAndKeepsItsInformation)
{
    EXPECT_EQ(insert(elem("gato", "felino"), m), 1);
    EXPECT_EQ(insert(elem("gato", "outro"), m), 0);
    EXPECT_EQ(informacao("gato"), "felino");
    EXPECT_EQ(size(m->arvore), 1);
}

TEST_F(Mapa, ReplaceChangesOnlyAPresentKey)
{
    EXPECT_EQ(replace(elem("cao", "canino"), m), 0);
    EXPECT_EQ(search("cao", m), nullptr) << "replace never inserts";
    insert(elem("cao", "canino"), m);
    EXPECT_EQ(replace(elem("cao", "amigo"), m), 1);
    EXPECT_EQ(informacao("cao"), "amigo");
    EXPECT_EQ(size(m->arvore), 1);
}

TEST_F(Mapa, SearchHandsOutIndependentCopies)
{
    insert(elem("sol", "estrela"), m);
    auto a = search("sol", m);
    auto b = search("sol", m);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a.get(), b.get());
    std::strcpy(a->informacao, "mudada");
    EXPECT_STREQ(b->informacao, "estrela");
    a.reset();
    EXPECT_EQ(informacao("sol"), "estrela");
}

TEST_F(Mapa, RemoveHandsOutTheElementOnce)
{
    insert(elem("lua", "satelite"), m);
    insert(elem("mar", "agua"), m);
    EXPECT_EQ(Remove("rio", m), nullptr);
    EXPECT_EQ(size(m->arvore), 2);
    auto e = Remove("lua", m);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->chave, "lua");
    EXPECT_STREQ(e->informacao, "satelite");
    EXPECT_EQ(search("lua", m), nullptr);
    EXPECT_EQ(Remove("lua", m), nullptr);
    EXPECT_EQ(imprime(), "\n mar (agua) \n ");
}

// Every byte of the tree record and of each node, in pre-order: what a walk
// that changes nothing must leave as it was.
std::string retrato(const tipo_arvore* t)
{
    std::string r(reinterpret_cast<const char*>(t), sizeof *t);
    std::vector<const tipo_no*> pilha{t->raiz};
    while (!pilha.empty()) {
        const tipo_no* n = pilha.back();
        pilha.pop_back();
        r.append(reinterpret_cast<const char*>(n), sizeof *n);
        for (const tipo_no* f : {n->dir, n->esq})
            if (f)
                pilha.push_back(f);
    }
    return r;
}

TEST_F(Mapa, WalkingAheadChangesNothing)
{
    // Present and absent keys, beyond either end, the longest and the empty
    // word, and more of them than walk at once.
    std::vector<std::string> chaves = {"m", "f",  "t", "a",    "z",
                                       "",  "mm", "0", "\xFF", std::string(29, 'q')};
    for (int i = 0; i < 40; ++i)
        chaves.push_back("k" + std::to_string(i * 7919 % 1000));
    std::vector<const char*> ponteiros;
    ponteiros.reserve(chaves.size());
    for (const auto& c : chaves)
        ponteiros.push_back(c.c_str());
    auto n = static_cast<int>(ponteiros.size());

    antecipa(ponteiros.data(), n, m);
    EXPECT_EQ(size(m->arvore), 0);
    EXPECT_EQ(verifica_arvore(m->arvore), "");
    for (const char* k : {"m", "f", "t", "a", "z", "g", "k500", "k1"})
        insert(elem(k, "i"), m);
    std::string antes = retrato(m->arvore);
    antecipa(ponteiros.data(), n, m);
    antecipa(ponteiros.data(), 0, m);
    EXPECT_EQ(retrato(m->arvore), antes);
    EXPECT_EQ(verifica_arvore(m->arvore), "");
}

TEST_F(Mapa, WalkingAheadGivesUpOnlyDownAChain)
{
    // Keys inserted in order make a chain, whose far end a walk ahead would
    // take as long to reach as the dialogue's own walk.
    char chave[16];
    for (int i = 0; i < 10000; ++i) {
        std::snprintf(chave, sizeof chave, "k%07d", i);
        insert(elem(chave, "i"), m);
    }
    const char* fundo[] = {"k0009999", "k0005000", "k0000001"};
    std::string antes = retrato(m->arvore);
    EXPECT_EQ(antecipa(fundo, 3, m), 2) << "only the walk near the top of the chain ends";
    EXPECT_EQ(retrato(m->arvore), antes);

    // A tree built in random order: no walk is given up.
    tipo_mapa* aleatorio = DefinirMapa();
    std::vector<std::string> chaves;
    for (int i = 0; i < 10000; ++i) {
        std::snprintf(chave, sizeof chave, "k%07d", i);
        chaves.emplace_back(chave);
    }
    std::shuffle(chaves.begin(), chaves.end(), std::mt19937(1));
    for (const auto& c : chaves)
        insert(elem(c.c_str(), "i"), aleatorio);
    std::vector<const char*> ponteiros;
    ponteiros.reserve(chaves.size());
    for (const auto& c : chaves)
        ponteiros.push_back(c.c_str());
    EXPECT_EQ(antecipa(ponteiros.data(), static_cast<int>(ponteiros.size()), aleatorio), 0);
    DestruirMapa(aleatorio);
}

TEST_F(Mapa, WalkingAheadPaysOnlyOnceTheMapOutgrowsTheCache)
{
    EXPECT_EQ(vale_antecipar(m), 0);
    char chave[16];
    int i = 0;
    for (; i < 5000; ++i) {
        std::snprintf(chave, sizeof chave, "k%07d", i);
        insert(elem(chave, "i"), m);
    }
    EXPECT_EQ(vale_antecipar(m), 0) << "a tree that fits in any cache";
    // Ascending keys go in without a walk.
    for (; i < 1 << 20 && !vale_antecipar(m); ++i) {
        std::snprintf(chave, sizeof chave, "k%07d", i);
        insert(elem(chave, "i"), m);
    }
    EXPECT_EQ(vale_antecipar(m), 1);
}

}  // namespace
