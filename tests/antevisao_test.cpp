// The walk ahead from the inside: which keys it walks for, how many walks it
// gives up, from which size it pays, and when the dialogue walks ahead at
// all; and that none of it shows in the dialogue's bytes, only in its speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/adiante.hpp"
#include "map/antevisao.hpp"
#include "map/map.hpp"
#include "tests/apoio.hpp"
#include "tests/tree_check.hpp"
#include "tree/antevisao.hpp"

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

// The suite's fixture: a map one key past the threshold where walking ahead
// starts to pay, grown once for the tests that need one: a chain, as keys
// inserted in order make it.
struct Antevisao : ::testing::Test {
    static tipo_mapa* grande;
    static void SetUpTestSuite()
    {
        grande = DefinirMapa();
        for (int n = 1; !antevisao_compensa(grande->arvore); ++n)
            cresce(grande, n);
    }
    static void TearDownTestSuite() { DestruirMapa(grande); }
};
tipo_mapa* Antevisao::grande = nullptr;

// On a chain of 64 keys a walk is given up past 3 * 7 + 8 = 29 levels; the
// walks overlap, 16 at a time, but each is given up or not by its own depth.
TEST_F(Antevisao, GivesUpEachWalkThatGoesPastTheDepthLimit)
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
        EXPECT_EQ(
            antevisao_percorre(m->arvore, ponteiros.data(), static_cast<int>(ponteiros.size())),
            c.desistidas)
            << c.nome;
    }
    DestruirMapa(m);
}

// The keys walked for are those of the commands ahead, in order, and only
// those, read as the dialogue will read them.
TEST_F(Antevisao, ReadsTheKeysOfTheCommandsAhead)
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
    auto lote = std::make_unique<lote_adiante>();
    for (const caso& c : casos) {
        auto in = sobre(c.texto);
        le_chaves_adiante(*lote, *in);
        std::vector<std::string> lidas(lote->ponteiros.begin(), lote->ponteiros.begin() + lote->n);
        EXPECT_EQ(lidas, c.chaves) << c.texto;
        EXPECT_EQ(lote->comandos, c.comandos) << c.texto;
        EXPECT_EQ(in->pos, c.texto.data()) << "input is left as it was";
    }
}

// Absent keys below every key of the map: each walk ends at the root.
const std::string RASAS = "3 a 3 b 3 c\n";

TEST_F(Antevisao, AutomaticModeWalksOnlyPastTheThreshold)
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
        adiante a{{c.modo, 0}, nullptr};
        antes_do_ciclo(a, *in, c.mapa);
        std::string onde = std::to_string(static_cast<int>(c.modo)) + " " +
                           std::to_string(size(c.mapa->arvore)) + " keys";
        // The three commands read ahead: this cycle's and the next two.
        EXPECT_EQ(a.agenda.espera, c.anda ? 2 : 0) << onde;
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
TEST_F(Antevisao, APauseFollowsWalksThatGoTooDeep)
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
        adiante a{{antevisao::automatica, 0}, nullptr};
        antes_do_ciclo(a, *in, grande);
        ASSERT_NE(a.lote, nullptr) << c.texto;
        int comandos = a.lote->comandos;
        ASSERT_EQ(a.agenda.espera, comandos - 1 + (c.pausa ? ANTEVISAO_PAUSA : 0)) << c.texto;
        for (int ciclos = a.agenda.espera; ciclos > 0; --ciclos)
            antes_do_ciclo(a, *in, grande);
        EXPECT_EQ(a.agenda.espera, 0) << "no walk within the pause: " << c.texto;
        antes_do_ciclo(a, *rasas, grande);
        EXPECT_EQ(a.agenda.espera, 2) << "a walk once it is over: " << c.texto;
    }
}

// The dialogue over the map, walking ahead by the schedule given; returns
// what it wrote.
std::string dialoga_com(tipo_mapa* m, const std::string& texto, adiante& agenda)
{
    const conversa d = dialoga(texto, {.mapa = m, .agenda = &agenda});
    EXPECT_EQ(d.status, 0);
    return d.saida;
}

// The dialogue itself walks ahead, for the keys of its commands: insertions
// refused for keys deep down the chain, their information words absent keys
// whose walks would end at the root, start a pause in the first cycle, and
// the last cycle is the third of the pause.
TEST_F(Antevisao, TheDialogueWalksAheadForTheKeysOfItsCommands)
{
    std::string texto;
    for (int fundo : {1000, 2000, 2500})
        texto += "1 a " + chave_n(fundo) + "\n";
    texto += "0\n";
    adiante a{{antevisao::automatica, 0}, nullptr};
    dialoga_com(grande, texto, a);
    EXPECT_EQ(a.agenda.espera, ANTEVISAO_PAUSA - 1);
}

// More keyed commands in the input buffer than one batch holds: the dialogue
// is the same as without walking ahead, and under the sanitizers nothing is
// written past the batch.
TEST_F(Antevisao, MoreKeysAheadThanABatchHolds)
{
    std::string texto;
    for (int i = 0; i < 40; ++i)
        texto += "3 " + chave_n(i * 97 % 4000) + "\n";
    texto += "0\n";
    adiante automatica{{antevisao::automatica, 0}, nullptr};
    adiante nunca{{antevisao::nunca, 0}, nullptr};
    EXPECT_EQ(dialoga_com(grande, texto, automatica), dialoga_com(grande, texto, nunca));
    ASSERT_NE(automatica.lote, nullptr) << "it walked ahead";
}

// Walking ahead guesses the keys from the bytes at hand; whatever it guesses,
// the dialogue reads and writes the same.
TEST_F(Antevisao, NeverChangesTheDialogue)
{
    constexpr std::size_t bloco = sizeof(entrada::buf);
    const std::string longa(30, 'L');
    const std::string carga = [] {
        std::string t;
        for (int i = 0; i < 40; ++i)
            t += "1 i" + std::to_string(i) + " k" + std::to_string(i * 37 % 41) + "\n";
        return t;
    }();
    const std::string casos[] = {
        carga + "3 k5 3 k99 2 k7 3 k7 4 k8 nova 3 k8 5 0\n",
        // A word too long cancels its command: the next word is an option.
        carga + "1 " + longa + " 3 k3 1 info " + longa + " 3 3 k4 4 " + longa + " 3 0\n",
        // Bad options are skipped, numbers out of range too.
        carga + "x 9 -1 +3 k1 7 00003 k2 abc 2 k2 3 k2 0\n",
        // Two words on a line, tabs, CR and NUL as separators.
        carga + "3\tk1 k2\r\n3 k3" + std::string(1, '\0') + "3 k4\v3\fk5 0",
        // Option 0 ends the dialogue; what follows it is never read.
        carga + "3 k1 0 3 k2 1 a b\n",
        // Input ending within a command.
        carga + "3 k1 1 info",
        carga + "4 k1",
        // A command cut off by the end of a block of input.
        std::string(bloco - carga.size() - 9, ' ') + carga + "3 k12 3 k" + std::string(40, '1') +
            " 3 k13 0\n",
    };
    for (const auto& caso : casos) {
        const conversa esperado = dialoga(caso, {.modo = antevisao::nunca, .descritor = true});
        EXPECT_EQ(esperado.status, 0);
        EXPECT_EQ(dialoga(caso, {.modo = antevisao::sempre, .descritor = true}), esperado);
        EXPECT_EQ(dialoga(caso, {.modo = antevisao::sempre}), esperado);
        EXPECT_EQ(dialoga(caso, {.modo = antevisao::nunca}), esperado);
    }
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

TEST_F(Antevisao, WalkingAheadChangesNothing)
{
    tipo_mapa* m = DefinirMapa();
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

    antevisao_percorre(m->arvore, ponteiros.data(), n);
    EXPECT_EQ(size(m->arvore), 0);
    EXPECT_EQ(verifica_arvore(m->arvore), "");
    for (const char* k : {"m", "f", "t", "a", "z", "g", "k500", "k1"})
        insert(elem(k, "i"), m);
    std::string antes = retrato(m->arvore);
    antevisao_percorre(m->arvore, ponteiros.data(), n);
    antevisao_percorre(m->arvore, ponteiros.data(), 0);
    EXPECT_EQ(retrato(m->arvore), antes);
    EXPECT_EQ(verifica_arvore(m->arvore), "");
    DestruirMapa(m);
}

TEST_F(Antevisao, WalkingAheadGivesUpOnlyDownAChain)
{
    tipo_mapa* m = DefinirMapa();
    // Keys inserted in order make a chain, whose far end a walk ahead would
    // take as long to reach as the dialogue's own walk.
    char chave[16];
    for (int i = 0; i < 10000; ++i) {
        std::snprintf(chave, sizeof chave, "k%07d", i);
        insert(elem(chave, "i"), m);
    }
    const char* fundo[] = {"k0009999", "k0005000", "k0000001"};
    std::string antes = retrato(m->arvore);
    EXPECT_EQ(antevisao_percorre(m->arvore, fundo, 3), 2)
        << "only the walk near the top of the chain ends";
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
    EXPECT_EQ(
        antevisao_percorre(aleatorio->arvore, ponteiros.data(), static_cast<int>(ponteiros.size())),
        0);
    DestruirMapa(aleatorio);
    DestruirMapa(m);
}

// The threshold is exact: the map pays from one entry past antevisao_limite
// for the cache this machine reports, and no sooner.
TEST_F(Antevisao, WalkingAheadPaysOnlyOnceTheMapOutgrowsTheCache)
{
    tipo_mapa* m = DefinirMapa();
    const auto limite = antevisao_limite(sysconf(_SC_LEVEL2_CACHE_SIZE));
    EXPECT_EQ(antevisao_compensa(m->arvore), 0);
    char chave[16];
    int i = 0;
    for (; i < 5000; ++i) {
        std::snprintf(chave, sizeof chave, "k%07d", i);
        insert(elem(chave, "i"), m);
    }
    EXPECT_EQ(antevisao_compensa(m->arvore), 0) << "a tree that fits in any cache";
    // Ascending keys go in without a walk.
    for (; i < 1 << 20 && !antevisao_compensa(m->arvore); ++i) {
        std::snprintf(chave, sizeof chave, "k%07d", i);
        insert(elem(chave, "i"), m);
    }
    EXPECT_EQ(antevisao_compensa(m->arvore), 1);
    EXPECT_EQ(static_cast<std::size_t>(size(m->arvore)), limite + 1);
    DestruirMapa(m);
}

// The cache figure the system reports is taken where it can mean a core's
// level-2 cache, and a default of 1 MiB otherwise; the threshold is twice the
// nodes that fit in it.
TEST_F(Antevisao, TheThresholdFollowsTheReportedCacheAndFallsBackSanely)
{
    const std::size_t mib = std::size_t{1} << 20;
    const struct {
        long relatado;
        std::size_t cache;
    } casos[] = {
        {512L << 10, mib / 2},
        {128L << 10, mib / 8},    // the smallest taken
        {16L << 20, 16 * mib},    // the largest taken
        {0, mib},                 // the system does not know
        {-1, mib},                // nor has it the figure
        {(128L << 10) - 1, mib},  // below any core's
        {(16L << 20) + 1, mib},   // a last level's, or a guest's tall tale
        {1L << 40, mib},
    };
    for (const auto& c : casos)
        EXPECT_EQ(antevisao_limite(c.relatado), 2 * c.cache / sizeof(tipo_no)) << c.relatado;
    EXPECT_EQ(antevisao_limite(1L << 20), 23831u) << "the usual figure, in entries";
}

}  // namespace
