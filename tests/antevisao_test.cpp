// The walk ahead from the inside: which keys it walks for, how many walks it
// gives up, and when the dialogue walks ahead at all.  None of it shows in
// the dialogue's bytes, only in its speed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/antevisao.hpp"
#include "console/console.hpp"
#include "map/map.hpp"
#include "tests/apoio.hpp"

namespace {

// Grows the map with the keys of the numbers from its size up to ate, in
// order: a chain of right children, each key as deep as its number.
void cresce(tipo_mapa* m, int ate)
{
    tipo_elem e{};
    std::strcpy(e.informacao, "i");
    for (int i = size(m->arvore); i < ate; ++i) {
        std::strcpy(e.chave, chave_n(i).c_str());
        insert(e, m);
    }
}

// Input over the bytes of a string, which the caller keeps alive.
std::unique_ptr<entrada> sobre(const std::string& texto)
{
    auto in = std::make_unique<entrada>();
    abre_entrada(*in, texto.data(), texto.size(), nullptr);
    return in;
}

// On a chain of 64 keys a walk is given up past 3 * 7 + 8 = 29 levels; the
// walks overlap, 16 at a time, but each is given up or not by its own depth.
TEST(Antevisao, GivesUpEachWalkThatGoesPastTheDepthLimit)
{
    struct caso {
        const char* nome;
        std::vector<int> fundos;  // the depth of each key, in order; -1 past the last
        int desistidas;
    };
    const std::vector<int> quinze(15, 20);
    auto com = [&](std::vector<int> resto) {
        std::vector<int> v = quinze;
        v.insert(v.end(), resto.begin(), resto.end());
        return v;
    };
    const caso casos[] = {
        {"at the limit", {29}, 0},
        {"one level past it", {30}, 1},
        {"the last of a few", {0, 5, 63}, 1},
        {"an absent key past the end", {-1}, 1},
        {"the key after the first sixteen", com({0, 40}), 1},
        // The root's walk ends first, and its slot takes the last key, one
        // level behind the others; when they end, that walk moves into one
        // of their slots with its own level.
        {"a walk moved into a finished slot", com({0, 29}), 0},
        {"every walk too deep, and more of them than walk at once", std::vector<int>(20, 40), 20},
    };
    tipo_mapa* m = DefinirMapa();
    cresce(m, 64);
    for (const caso& c : casos) {
        std::vector<std::string> chaves;
        for (int fundo : c.fundos)
            chaves.push_back(fundo < 0 ? "l" : chave_n(fundo));
        std::vector<const char*> ponteiros;
        ponteiros.reserve(chaves.size());
        for (const std::string& k : chaves)
            ponteiros.push_back(k.c_str());
        EXPECT_EQ(antevisao_caminhos(ponteiros.data(), static_cast<int>(ponteiros.size()), m),
                  c.desistidas)
            << c.nome;
    }
    DestruirMapa(m);
}

// The keys walked for are those of the commands ahead, in order, and only
// those, read as the dialogue will read them.
TEST(Antevisao, ReadsTheKeysOfTheCommandsAhead)
{
    struct caso {
        std::string texto;
        std::vector<std::string> chaves;
        int comandos;
    };
    const std::string longa(30, 'L');
    std::string muitos;
    std::vector<std::string> dezesseis;
    for (int i = 0; i < 20; ++i) {
        muitos += "3 " + chave_n(i) + "\n";
        if (i < static_cast<int>(ANTEVISAO_CHAVES))
            dezesseis.push_back(chave_n(i));
    }
    const caso casos[] = {
        // The key, not the information, of insertion and replacement.
        {"1 info1 chave1\n2 chave2\n3 chave3\n4 chave4 info4\n5\n",
         {"chave1", "chave2", "chave3", "chave4"},
         5},
        {"3 a 0 3 b\n", {"a"}, 1},
        {"x 9 -1 +3 a 00002 b\n", {"a", "b"}, 2},
        // A word too long cancels its command, and the next word is an option.
        {"1 info " + longa + " 3 a 1 " + longa + " 3 b 4 k " + longa + " 3 c\n",
         {"a", "b", "c"},
         6},
        {"3 a 1 info", {"a"}, 2},
        {"4 k", {}, 1},
        {"", {}, 0},
        {muitos, dezesseis, 16},
    };
    auto lote = std::make_unique<antevisao_lote>();
    for (const caso& c : casos) {
        auto in = sobre(c.texto);
        antevisao_le_chaves(*lote, *in);
        std::vector<std::string> lidas(lote->ponteiros.begin(), lote->ponteiros.begin() + lote->n);
        EXPECT_EQ(lidas, c.chaves) << c.texto;
        EXPECT_EQ(lote->comandos, c.comandos) << c.texto;
        EXPECT_EQ(in->pos, c.texto.data()) << "input is left as it was";
    }
}

// A map one key past the threshold where walking ahead starts to pay, grown
// once for the tests that need one: a chain, as keys inserted in order make
// it.
struct AntevisaoGrande : ::testing::Test {
    static tipo_mapa* grande;
    static void SetUpTestSuite()
    {
        grande = DefinirMapa();
        for (int n = 1; !antevisao_compensa(grande); ++n)
            cresce(grande, n);
    }
    static void TearDownTestSuite() { DestruirMapa(grande); }
};
tipo_mapa* AntevisaoGrande::grande = nullptr;

// Absent keys below every key of the map: each walk ends at the root.
const std::string RASAS = "3 a 3 b 3 c\n";

TEST_F(AntevisaoGrande, AutomaticModeWalksOnlyPastTheThreshold)
{
    tipo_mapa* pequeno = DefinirMapa();
    cresce(pequeno, 1000);
    struct caso {
        antevisao modo;
        tipo_mapa* mapa;
        bool uma_a_menos;  // the last key of the map taken out for the case
        bool anda;
    };
    const caso casos[] = {
        {antevisao::automatica, pequeno, false, false},
        {antevisao::automatica, grande, true, false},
        {antevisao::automatica, grande, false, true},
        {antevisao::sempre, pequeno, false, true},
        {antevisao::nunca, grande, false, false},
    };
    auto in = sobre(RASAS);
    for (const caso& c : casos) {
        std::unique_ptr<tipo_elem> fora;
        if (c.uma_a_menos)
            fora = Remove(chave_n(size(c.mapa->arvore) - 1).c_str(), c.mapa);
        antevisao_agenda a{c.modo, 0, nullptr};
        antevisao_antes_do_ciclo(a, *in, c.mapa);
        std::string onde = std::to_string(static_cast<int>(c.modo)) + " " +
                           std::to_string(size(c.mapa->arvore)) + " keys";
        // The three commands read ahead: this cycle's and the next two.
        EXPECT_EQ(a.espera, c.anda ? 2 : 0) << onde;
        EXPECT_EQ(a.lote != nullptr, c.anda) << onde;
        if (a.lote) {
            EXPECT_EQ(a.lote->n, 3) << onde;
        }
        if (fora)
            insert(*fora, c.mapa);
    }
    DestruirMapa(pequeno);
}

// Walks down the chain are given up; where more than half of a batch is, a
// pause follows, and once it is over the dialogue walks ahead again.
TEST_F(AntevisaoGrande, APauseFollowsWalksThatGoTooDeep)
{
    const std::string fundas[] = {chave_n(1000), chave_n(2000), chave_n(2500)};
    struct caso {
        std::string texto;
        bool pausa;
    };
    const caso casos[] = {
        {"3 " + fundas[0] + " 3 " + fundas[1] + " 3 " + fundas[2] + "\n", true},
        {"3 " + fundas[0] + " 3 " + fundas[1] + " 3 a\n", true},
        {"3 " + fundas[0] + " 3 a\n", false},
    };
    auto rasas = sobre(RASAS);
    for (const caso& c : casos) {
        auto in = sobre(c.texto);
        antevisao_agenda a{antevisao::automatica, 0, nullptr};
        antevisao_antes_do_ciclo(a, *in, grande);
        ASSERT_NE(a.lote, nullptr) << c.texto;
        int comandos = a.lote->comandos;
        ASSERT_EQ(a.espera, comandos - 1 + (c.pausa ? ANTEVISAO_PAUSA : 0)) << c.texto;
        for (int ciclos = a.espera; ciclos > 0; --ciclos)
            antevisao_antes_do_ciclo(a, *in, grande);
        EXPECT_EQ(a.espera, 0) << "no walk within the pause: " << c.texto;
        antevisao_antes_do_ciclo(a, *rasas, grande);
        EXPECT_EQ(a.espera, 2) << "a walk once it is over: " << c.texto;
    }
}

// The dialogue over the map, walking ahead by the agenda given; returns what
// it wrote.
std::string dialoga(tipo_mapa* m, const std::string& texto, antevisao_agenda& agenda)
{
    auto out = std::make_unique<saida>();
    std::string dito;
    abre_saida(*out, dito);
    auto in = std::make_unique<entrada>();
    abre_entrada(*in, texto.data(), texto.size(), out.get());
    EXPECT_EQ(dialogo_com_agenda(*in, *out, m, agenda), 0);
    return dito;
}

// The dialogue itself walks ahead, for the keys of its commands: insertions
// refused for keys deep down the chain, their information words absent keys
// whose walks would end at the root, start a pause in the first cycle, and
// the last cycle is the third of the pause.
TEST_F(AntevisaoGrande, TheDialogueWalksAheadForTheKeysOfItsCommands)
{
    std::string texto;
    for (int fundo : {1000, 2000, 2500})
        texto += "1 a " + chave_n(fundo) + "\n";
    texto += "0\n";
    antevisao_agenda a{antevisao::automatica, 0, nullptr};
    dialoga(grande, texto, a);
    EXPECT_EQ(a.espera, ANTEVISAO_PAUSA - 1);
}

// More keyed commands in the input buffer than one batch holds: the dialogue
// is the same as without walking ahead, and under the sanitizers nothing is
// written past the batch.
TEST_F(AntevisaoGrande, MoreKeysAheadThanABatchHolds)
{
    std::string texto;
    for (int i = 0; i < 40; ++i)
        texto += "3 " + chave_n(i * 97 % 4000) + "\n";
    texto += "0\n";
    antevisao_agenda automatica{antevisao::automatica, 0, nullptr};
    antevisao_agenda nunca{antevisao::nunca, 0, nullptr};
    EXPECT_EQ(dialoga(grande, texto, automatica), dialoga(grande, texto, nunca));
    ASSERT_NE(automatica.lote, nullptr) << "it walked ahead";
}

}  // namespace
