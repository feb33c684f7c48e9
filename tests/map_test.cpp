#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "io/io.hpp"
#include "map/map.hpp"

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

}  // namespace
