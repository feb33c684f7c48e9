#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "map/map.hpp"
#include "tests/apoio.hpp"

// Percorre, as the loader's save calls it: every element once, in key order,
// handed over whole, with the caller's data.
namespace {

struct visitas {
    std::vector<std::string> vistas;
};

void anota(const tipo_elem& e, void* dados)
{
    static_cast<visitas*>(dados)->vistas.push_back(std::string(e.chave) + "=" + e.informacao);
}

struct Percorre_ : ::testing::Test {
    tipo_mapa* m = DefinirMapa();
    ~Percorre_() override { DestruirMapa(m); }
    std::vector<std::string> percorre()
    {
        visitas v;
        Percorre(anota, &v, m);
        return v.vistas;
    }
};

TEST_F(Percorre_, AnEmptyMapVisitsNothingNotEvenTheStaleRoot)
{
    EXPECT_TRUE(percorre().empty());
    insert(elem("gato", "felino"), m);
    Remove("gato", m);
    EXPECT_TRUE(percorre().empty());
}

TEST_F(Percorre_, VisitsEveryElementOnceInByteOrder)
{
    // Shapes that a walk gets wrong: a right chain, a left chain, a zigzag,
    // a key that prefixes another, bytes above 0x7F.
    for (const char* chave : {"m", "c", "x", "a", "e", "d", "z", "y", "ma", "\xE7", "b"})
        insert(elem(chave, "i"), m);
    EXPECT_EQ(percorre(), (std::vector<std::string>{"a=i", "b=i", "c=i", "d=i", "e=i", "m=i",
                                                    "ma=i", "x=i", "y=i", "z=i", "\xE7=i"}));
}

TEST_F(Percorre_, SeesRemovalsAndReplacements)
{
    for (const char* chave : {"b", "a", "d", "c", "e"})
        insert(elem(chave, "velha"), m);
    Remove("d", m);  // two children: its successor's element moves
    replace(elem("a", "nova"), m);
    EXPECT_EQ(percorre(), (std::vector<std::string>{"a=nova", "b=velha", "c=velha", "e=velha"}));
}

TEST_F(Percorre_, AChainOfAHundredThousandKeysNeedsNoStack)
{
    char chave[PALAVRA_MAX + 1];
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(chave, sizeof chave, "k%06d", i);
        insert(elem(chave, "i"), m);
    }
    auto v = percorre();
    ASSERT_EQ(v.size(), 100000u);
    EXPECT_EQ(v.front(), "k000000=i");
    EXPECT_EQ(v.back(), "k099999=i");
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
}

}  // namespace
