#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <unistd.h>

#include "io/io.hpp"
#include "map/map.hpp"
#include "tests/apoio.hpp"
#include "tests/tree_check.hpp"

namespace {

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
        captura c;
        Imprime(m, c.s);
        return c.fim();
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

// Without a sink the listing goes to standard output, and is there by the
// time the call returns, here for a chain a million nodes deep.
TEST(Listagem, OutsideADialogueGoesToStandardOutput)
{
    tipo_mapa* m = DefinirMapa();
    std::string esperado;
    for (int i = 0; i < 1000000; ++i) {
        std::string k = chave_n(i);
        insert(elem(k.c_str(), "i"), m);
        esperado += "\n " + k + " (i) \n ";
    }
    std::string escrito = na_saida_padrao([m] {
        std::fputs("<", stdout);  // the caller's own output, before it
        ImprimeArvore(m->arvore);
        (void)!::write(STDOUT_FILENO, "|", 1);  // the caller's own output, after it
        Imprime(m);
        tipo_no* primeiro = busca(m->arvore, chave_n(0).c_str());
        visit(m->arvore, primeiro);
    });
    DestruirMapa(m);
    const std::string todo = "<" + esperado + "|" + esperado + "\n " + chave_n(0) + " (i) \n ";
    EXPECT_EQ(escrito.size(), todo.size());
    EXPECT_TRUE(escrito == todo);
}

// Given a sink, each listing appends to it, after what it holds, and writes
// nothing to standard output.
TEST(Listagem, GivenASinkAppendsToItAlone)
{
    tipo_mapa* m = DefinirMapa();
    for (const char* k : {"m", "c", "x"})
        insert(elem(k, "i"), m);
    tipo_no* c = busca(m->arvore, "c");
    const std::string tudo = "\n c (i) \n \n m (i) \n \n x (i) \n ";
    const struct {
        const char* nome;
        std::function<void(saida&)> lista;
        std::string esperado;
    } casos[] = {
        {"ImprimeArvore", [m](saida& s) { ImprimeArvore(m->arvore, s); }, tudo},
        {"Imprime", [m](saida& s) { Imprime(m, s); }, tudo},
        {"InOrder", [m, c](saida& s) { InOrder(m->arvore, c, s); }, "\n c (i) \n "},
        {"InOrder of null", [m](saida& s) { InOrder(m->arvore, nullptr, s); }, ""},
        {"visit", [m, c](saida& s) { visit(m->arvore, c, s); }, "\n c (i) \n "},
    };
    for (const auto& caso : casos) {
        captura cap;
        escreve(cap.s, "<");
        EXPECT_EQ(na_saida_padrao([&] { caso.lista(cap.s); }), "") << caso.nome;
        EXPECT_EQ(cap.fim(), "<" + caso.esperado) << caso.nome;
    }
    DestruirMapa(m);
}

}  // namespace

// Every allocation of the test program is counted, so that a test can tell
// that what a call made, it also released.
static std::atomic<long> vivos{0};

void* operator new(std::size_t n)
{
    for (;;) {
        if (void* p = std::malloc(n ? n : 1)) {
            vivos.fetch_add(1, std::memory_order_relaxed);
            return p;
        }
        std::new_handler h = std::get_new_handler();
        if (!h)
            throw std::bad_alloc();
        h();
    }
}

void operator delete(void* p) noexcept
{
    if (p) {
        vivos.fetch_sub(1, std::memory_order_relaxed);
        std::free(p);
    }
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

namespace {

// Maps of every shape, torn down: not a byte is left behind.
TEST(Destruir, AMapTornDownLeavesNoMemoryBehind)
{
    const long antes = vivos.load();
    for (int forma = 0; forma < 5; ++forma) {
        tipo_mapa* m = DefinirMapa();
        for (int i = 0; i < 2000; ++i) {
            int j = forma == 0 ? i : forma == 1 ? 2000 - i : forma == 2 ? (i * 7919) % 2003 : i % 3;
            insert(elem(chave_n(j).c_str(), "x"), m);
        }
        if (forma == 4)
            for (int i = 0; i < 3; ++i)
                Remove(chave_n(i).c_str(), m);  // empty again, its root node kept
        for (int i = 0; forma == 3 && i < 2000; i += 3)
            Remove(chave_n(i * 7919 % 2003).c_str(), m);
        DestruirMapa(m);
    }
    EXPECT_EQ(vivos.load() - antes, 0) << "allocations never released";
}

// The time of the fastest of many rounds of `vezes` calls of f, which no
// pause of the machine can lengthen.
template <class F>
double melhor(int vezes, F f)
{
    using relogio = std::chrono::steady_clock;
    double menor = 1e30;
    for (int rodada = 0; rodada < 15; ++rodada) {
        auto t0 = relogio::now();
        for (int i = 0; i < vezes; ++i)
            f(i);
        std::chrono::duration<double> d = relogio::now() - t0;
        menor = std::min(menor, d.count());
    }
    return menor;
}

// A chain of n keys in ascending or descending order, with room below and
// above it for more keys.
constexpr int BASE = 5000000;
tipo_mapa* cadeia(int n, bool crescente)
{
    tipo_mapa* m = DefinirMapa();
    for (int i = 0; i < n; ++i)
        insert(elem(chave_n(crescente ? BASE + i : BASE - i).c_str(), "x"), m);
    return m;
}

// How many steps the walk for the key takes from a finger; a count above
// any real one when no finger serves it.
int passos(tipo_mapa* m, const char* chave)
{
    int p = passos_do_dedo(m->arvore, chave);
    return p < 0 ? std::numeric_limits<int>::max() : p;
}

// The look-ups that the map promises in constant time start at a finger
// next to their key on a chain of 100,000 keys as on one of 1,000, and cost
// as much; a walk down the chain would cost a hundred times more, so a
// factor of ten leaves room for any noise.
TEST(Rapidez, LookUpsAtTheEndsOfAChainAndRepeatedOnesTakeConstantTime)
{
    constexpr int VEZES = 1000;
    // Each case: the chain's order, and, given the chain and its length, the
    // calls of one round, made ready before the clock starts; given where to
    // count, they count the most steps from a finger that a walk of theirs
    // takes, before each call.
    using rodada = std::function<void(int)>;
    struct caso {
        std::string nome;
        bool crescente;
        std::function<rodada(tipo_mapa*, int, int*)> prepara;
    };
    // A sorted load: each key beyond the end, stored and read back.
    auto alem_do_fim = [](int sentido) {
        return [sentido](tipo_mapa* m, int n, int* mais) -> rodada {
            return [m, sentido, mais, proxima = BASE + sentido * n](int) mutable {
                std::string c = chave_n(proxima);
                proxima += sentido;
                if (mais)
                    *mais = std::max(*mais, passos(m, c.c_str()));
                EXPECT_EQ(insert(elem(c.c_str(), "x"), m), 1);
                if (mais)
                    *mais = std::max(*mais, passos(m, c.c_str()));
                EXPECT_NE(search(c.c_str(), m), nullptr);
            };
        };
    };
    // The key at the end, and one beyond it that is absent.
    auto na_ponta = [](int sentido) {
        return [sentido](tipo_mapa* m, int n, int* mais) -> rodada {
            return [m, mais, ponta = chave_n(BASE + sentido * (n - 1)),
                    alem = sentido > 0 ? "z" : "a"](int) {
                if (mais)
                    *mais = std::max({*mais, passos(m, ponta.c_str()), passos(m, alem)});
                EXPECT_NE(search(ponta.c_str(), m), nullptr);
                EXPECT_EQ(search(alem, m), nullptr);
            };
        };
    };
    // A command looks its key up several times: after the first, which
    // walks, the others cost nothing more.
    auto repetida = [](tipo_mapa* m, int n, int* mais) -> rodada {
        std::string meio = chave_n(BASE + n / 2);
        EXPECT_NE(busca(m->arvore, meio.c_str()), nullptr);
        return [m, mais, meio](int) {
            if (mais)
                *mais = std::max(*mais, passos(m, meio.c_str()));
            EXPECT_NE(search(meio.c_str(), m), nullptr);
            EXPECT_EQ(replace(elem(meio.c_str(), "y"), m), 1);
            EXPECT_NE(busca(m->arvore, meio.c_str()), nullptr);
        };
    };
    const caso casos[] = {
        {"a key stored beyond the end of an ascending chain and looked up", true, alem_do_fim(1)},
        {"the highest key of an ascending chain and an absent one beyond it", true, na_ponta(1)},
        {"a key stored beyond the end of a descending chain and looked up", false, alem_do_fim(-1)},
        {"the lowest key of a descending chain and an absent one beyond it", false, na_ponta(-1)},
        {"repeated look-ups of a key in mid-chain", true, repetida},
    };
    for (const caso& c : casos) {
        double tempos[2];
        int k = 0;
        for (int n : {1000, 100000}) {
            // Counted on one chain, timed on another.
            tipo_mapa* m = cadeia(n, c.crescente);
            int mais = 0;
            rodada contada = c.prepara(m, n, &mais);
            for (int i = 0; i < VEZES; ++i)
                contada(i);
            EXPECT_LE(mais, 1) << c.nome << ", " << n << " keys";
            DestruirMapa(m);
            m = cadeia(n, c.crescente);
            tempos[k++] = melhor(VEZES, c.prepara(m, n, nullptr));
            DestruirMapa(m);
        }
        std::printf("%s: %.0f us on 1,000 keys, %.0f us on 100,000\n", c.nome.c_str(),
                    tempos[0] * 1e6, tempos[1] * 1e6);
        EXPECT_LT(tempos[1], 10 * tempos[0]) << c.nome;
    }
}

}  // namespace
