#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "io/io.hpp"
#include "tests/apoio.hpp"
#include "tests/tree_check.hpp"
#include "tree/tree.hpp"

namespace {

std::string listagem(tipo_arvore* t)
{
    captura c;
    ImprimeArvore(t, c.s);
    return c.fim();
}

// Just the keys of a listing, in the order written.
std::string chaves(tipo_arvore* t)
{
    std::string out;
    std::string l = listagem(t);
    for (std::size_t i = 0; (i = l.find("\n ", i)) != std::string::npos;) {
        std::size_t f = l.find(" (", i);
        if (f == std::string::npos)
            break;
        out += l.substr(i + 2, f - i - 2) + ",";
        i = l.find(") \n ", f) + 4;
    }
    return out;
}

struct Arvore : ::testing::Test {
    tipo_arvore* t = Definir_arvore();
    ~Arvore() override { Destroi(t, nullptr); }
    void insere(std::initializer_list<const char*> ks)
    {
        for (const char* k : ks)
            ASSERT_NE(Inserir(t, elem(k, k)), nullptr) << k;
    }
    tipo_no* no(const char* k) { return busca(t, k); }
};

TEST_F(Arvore, NewTreeHasABareRootNode)
{
    EXPECT_EQ(size(t), 0);
    EXPECT_EQ(isEmpty(t), 1);
    ASSERT_NE(root(t), nullptr);
    EXPECT_EQ(isExternal(t, root(t)), 1);
    EXPECT_EQ(isInternal(t, root(t)), 0);
    EXPECT_EQ(isRoot(t, root(t)), 1);
    EXPECT_EQ(parent(t, root(t)), nullptr);
    EXPECT_EQ(leftChild(t, nullptr), nullptr);
    EXPECT_EQ(rightChild(t, nullptr), nullptr);
    EXPECT_EQ(listagem(t), "");
    EXPECT_EQ(verifica_arvore(t), "");
}

TEST_F(Arvore, PositionalAccessors)
{
    insere({"m", "f", "t", "c"});
    tipo_no* m = root(t);
    EXPECT_EQ(leftChild(t, m), no("f"));
    EXPECT_EQ(rightChild(t, m), no("t"));
    EXPECT_EQ(parent(t, no("c")), no("f"));
    EXPECT_EQ(sibling(t, no("f")), no("t"));
    EXPECT_EQ(sibling(t, no("t")), no("f"));
    EXPECT_EQ(sibling(t, no("c")), nullptr) << "f has no right child";
    EXPECT_EQ(sibling(t, m), nullptr);
    EXPECT_EQ(isInternal(t, no("f")), 1);
    EXPECT_EQ(isExternal(t, no("t")), 1);
    EXPECT_EQ(isRoot(t, no("t")), 0);

    // parent answers by identity with the root; isRoot by the link alone.
    m->pai = no("c");
    EXPECT_EQ(parent(t, m), nullptr);
    EXPECT_EQ(isRoot(t, m), 0);
    m->pai = nullptr;
}

TEST_F(Arvore, ReplaceAndSwapMoveWholeElements)
{
    insere({"b", "a"});
    tipo_elem velho = Replace(t, no("b"), elem("b", "nova"));
    EXPECT_STREQ(velho.chave, "b");
    EXPECT_STREQ(velho.informacao, "b");
    EXPECT_STREQ(elem_(t, no("b")).informacao, "nova");
    EXPECT_EQ(size(t), 2);

    tipo_no* a = no("a");
    tipo_no* b = no("b");
    swap(t, a, b);
    EXPECT_STREQ(a->elem.chave, "b");
    EXPECT_STREQ(a->elem.informacao, "nova");
    EXPECT_STREQ(b->elem.chave, "a");
    EXPECT_STREQ(b->elem.informacao, "a");
    EXPECT_EQ(root(t), b) << "nodes stay where they are; only elements move";
    swap(t, a, b);
}

// A node swapped with itself keeps its element and the tree its fingers.
TEST_F(Arvore, SwapOfANodeWithItselfChangesNothing)
{
    insere({"b", "a", "c"});
    tipo_no* a = no("a");
    const tipo_elem antes = a->elem;
    const int dedos = dedos_em_uso(t);
    swap(t, a, a);
    EXPECT_EQ(std::memcmp(&a->elem, &antes, sizeof antes), 0);
    EXPECT_EQ(dedos_em_uso(t), dedos);
    EXPECT_EQ(no_do_primeiro(t), a);
    EXPECT_EQ(verifica_arvore(t), "");
}

TEST_F(Arvore, InsertionPlacesByKeyAndRefusesDuplicates)
{
    tipo_no* r = root(t);
    EXPECT_EQ(Inserir(t, elem("m", "1")), r) << "the first element goes into the root node";
    EXPECT_EQ(r->esq, nullptr);
    EXPECT_EQ(r->dir, nullptr);
    insere({"c", "x"});
    EXPECT_EQ(r->esq, no("c"));
    EXPECT_EQ(r->dir, no("x"));
    EXPECT_EQ(no("c")->pai, r);
    EXPECT_EQ(no("x")->pai, r);
    EXPECT_EQ(size(t), 3);

    EXPECT_EQ(Inserir(t, elem("c", "outra")), nullptr);
    EXPECT_EQ(size(t), 3);
    EXPECT_STREQ(elem_(t, no("c")).informacao, "c");
    EXPECT_EQ(busca(t, "d"), nullptr);
    EXPECT_EQ(verifica_arvore(t), "");
}

TEST_F(Arvore, ListingFormat)
{
    insere({"chave"});
    Replace(t, no("chave"), elem("chave", "valor"));
    EXPECT_EQ(listagem(t), "\n chave (valor) \n ");
    insere({"a"});
    EXPECT_EQ(listagem(t), "\n a (a) \n \n chave (valor) \n ");
}

// Keys compare as unsigned bytes: upper case before lower case, a prefix
// before its extensions, bytes above 127 after all of ASCII.
TEST(OrdemDasChaves, ByteWise)
{
    const std::vector<std::string> ordem = {"Zebra", "a",       "ab",   "abc", "abelha",
                                            "z",     "\xE1gua", "\xE9", "\xFF"};
    std::vector<std::string> embaralhada = ordem;
    std::mt19937 rng(7);
    for (int volta = 0; volta < 5; ++volta) {
        std::shuffle(embaralhada.begin(), embaralhada.end(), rng);
        tipo_arvore* t = Definir_arvore();
        for (const auto& k : embaralhada)
            ASSERT_NE(Inserir(t, elem(k.c_str())), nullptr);
        std::string esperado;
        for (const auto& k : ordem)
            esperado += k + ",";
        EXPECT_EQ(chaves(t), esperado);
        EXPECT_EQ(verifica_arvore(t), "");
        for (const auto& k : ordem)
            EXPECT_NE(busca(t, k.c_str()), nullptr) << k;
        Destroi(t, nullptr);
    }
}

TEST_F(Arvore, LastRemovalKeepsTheRootNode)
{
    tipo_no* r = root(t);
    insere({"unica"});
    auto e = Remover(t, "unica");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->chave, "unica");
    EXPECT_STREQ(e->informacao, "unica");
    EXPECT_EQ(size(t), 0);
    EXPECT_EQ(root(t), r);
    EXPECT_STREQ(r->elem.chave, "unica") << "stale element stays behind";
    EXPECT_EQ(busca(t, "unica"), nullptr);
    EXPECT_EQ(busca_auxiliar(t, "unica", r), nullptr) << "the stale element is not found";
    EXPECT_EQ(Remover(t, "unica"), nullptr);
    EXPECT_EQ(size(t), 0);
    EXPECT_EQ(listagem(t), "");
    EXPECT_EQ(verifica_arvore(t), "");
    EXPECT_EQ(Inserir(t, elem("outra")), r);
    EXPECT_EQ(verifica_arvore(t), "");
}

// The shape of a tree in pre-order: key(left,right), a leaf as its key alone.
std::string forma(tipo_no* n)
{
    if (!n)
        return "";
    if (!n->esq && !n->dir)
        return n->elem.chave;
    return std::string(n->elem.chave) + "(" + forma(n->esq) + "," + forma(n->dir) + ")";
}

struct Remocao {
    const char* chave;
    const char* forma;  // the shape left behind
};

// How ctest and a failure name a case.
void PrintTo(const Remocao& r, std::ostream* os)
{
    *os << "remove " << r.chave << ", leaving " << r.forma;
}

class RemocaoDe : public Arvore, public ::testing::WithParamInterface<Remocao> {};

// From this tree, one key removed at a time:
//            m
//        f       t
//      c   h   p
//     a   g      r
//                  s
TEST_P(RemocaoDe, RelinksAndKeepsEveryOtherKey)
{
    insere({"m", "f", "t", "c", "h", "p", "a", "g", "r", "s"});
    ASSERT_EQ(forma(root(t)), "m(f(c(a,),h(g,)),t(p(,r(,s)),))");
    const Remocao& caso = GetParam();
    tipo_no* r = root(t);

    auto e = Remover(t, caso.chave);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->chave, caso.chave);
    EXPECT_STREQ(e->informacao, caso.chave);
    EXPECT_EQ(forma(root(t)), caso.forma);
    EXPECT_EQ(root(t), r) << "the root node stays";
    EXPECT_EQ(size(t), 9);
    EXPECT_EQ(busca(t, caso.chave), nullptr);
    EXPECT_EQ(verifica_arvore(t), "") << "parent links, order, count, ends";
    for (const char* k : {"a", "c", "f", "g", "h", "m", "p", "r", "s", "t"})
        EXPECT_EQ(no(k) != nullptr, std::strcmp(k, caso.chave) != 0) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RemocaoDe,
    ::testing::Values(
        Remocao{"a", "m(f(c,h(g,)),t(p(,r(,s)),))"},   // a leaf on the left
        Remocao{"s", "m(f(c(a,),h(g,)),t(p(,r),))"},   // a leaf on the right
        Remocao{"c", "m(f(a,h(g,)),t(p(,r(,s)),))"},   // only a left child
        Remocao{"h", "m(f(c(a,),g),t(p(,r(,s)),))"},   // only a left child, as right child
        Remocao{"p", "m(f(c(a,),h(g,)),t(r(,s),))"},   // only a right child
        Remocao{"t", "m(f(c(a,),h(g,)),p(,r(,s)))"},   // only a left child, highest end
        Remocao{"f", "m(g(c(a,),h),t(p(,r(,s)),))"},   // two children, successor deeper left
        Remocao{"m", "p(f(c(a,),h(g,)),t(r(,s),))"}),  // the root with two children
    [](const auto& info) { return std::string(info.param.chave); });

TEST_F(Arvore, TwoChildrenWhoseSuccessorIsTheRightChild)
{
    insere({"b", "a", "c", "d"});
    tipo_no* b = root(t);
    tipo_no* d = no("d");
    auto e = Remover(t, "b");
    EXPECT_STREQ(e->chave, "b");
    EXPECT_EQ(root(t), b);
    EXPECT_STREQ(b->elem.chave, "c");
    EXPECT_EQ(b->dir, d);
    EXPECT_EQ(d->pai, b);
    EXPECT_EQ(verifica_arvore(t), "");
}

// The root holding the key with one child: that child becomes the root.
TEST_F(Arvore, RootWithOneChildHandsOverToIt)
{
    for (const char* filho : {"a", "z"}) {
        insere({"m", filho});
        tipo_no* n = no(filho);
        auto e = Remover(t, "m");
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->chave, "m");
        EXPECT_EQ(root(t), n);
        EXPECT_EQ(n->pai, nullptr);
        EXPECT_EQ(size(t), 1);
        EXPECT_EQ(verifica_arvore(t), "");
        EXPECT_EQ(chaves(t), std::string(filho) + ",");
        Remover(t, filho);
        EXPECT_EQ(root(t), n) << "the last element's node stays as root";
    }
}

// Insertions, removals and look-ups against std::map, every promise checked
// after every step; even rounds mostly insert and grow, odd rounds mostly
// remove.  chave draws the key of each step.
template <typename Gerador>
void confere_com_map(std::mt19937& rng, int rodadas, Gerador chave)
{
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        tipo_arvore* t = Definir_arvore();
        std::map<std::string, std::string> ref;
        for (int i = 0; i < 6000; ++i) {
            std::string k = chave(rodada, i);
            std::string v = "v" + std::to_string(i);
            bool par = rodada % 2 == 0;
            bool inserir = (rng() % 3 != 0) == par;
            if (inserir) {
                tipo_no* n = Inserir(t, elem(k.c_str(), v.c_str()));
                bool novo = ref.emplace(k, v).second;
                ASSERT_EQ(n != nullptr, novo) << k;
            } else {
                auto e = Remover(t, k.c_str());
                auto it = ref.find(k);
                ASSERT_EQ(e != nullptr, it != ref.end()) << k;
                if (e) {
                    EXPECT_EQ(e->informacao, it->second);
                    ref.erase(it);
                }
            }
            ASSERT_EQ(verifica_arvore(t), "") << "after step " << i;
            ASSERT_EQ(size(t), static_cast<int>(ref.size()));
            tipo_no* n = busca(t, k.c_str());
            ASSERT_EQ(n != nullptr, ref.count(k) == 1);
        }
        std::string esperado;
        for (const auto& [k, v] : ref)
            esperado += k + ",";
        EXPECT_EQ(chaves(t), esperado);
        Destroi(t, nullptr);
    }
}

// A small key space makes duplicates and misses common.
TEST(Aleatorio, AgreesWithStdMap)
{
    std::mt19937 rng(20261220);
    confere_com_map(rng, 4, [&](int rodada, int) {
        std::uniform_int_distribution<int> chave(0, 60 + rodada * 200);
        return "k" + std::to_string(chave(rng));
    });
}

// Keys near a point that drifts up or down, as in ordered runs, so that the
// fingers serve most steps and removals keep releasing the nodes they name
// or are bounded by.
TEST(Aleatorio, LocalRunsAgreeWithStdMap)
{
    std::mt19937 rng(20261221);
    confere_com_map(rng, 6, [&](int rodada, int i) {
        int perto = rodada < 2     ? i / 4
                    : rodada < 4   ? 3000 - i / 4
                    : (i / 50) % 2 ? i / 8
                                   : 2000 - i / 8;
        char k[16];
        std::snprintf(k, sizeof k, "k%05d", perto + static_cast<int>(rng() % 9));
        return std::string(k);
    });
}

// A million keys in order form a chain a million deep; every walk must cope
// without growing the stack.
TEST(Cadeia, MillionDeepInBothDirections)
{
    constexpr int N = 1000000;
    for (bool crescente : {true, false}) {
        tipo_arvore* t = Definir_arvore();
        char k[16];
        tipo_no* fundo = nullptr;
        for (int i = 0; i < N; ++i) {
            std::snprintf(k, sizeof k, "%07d", crescente ? i : N - 1 - i);
            ASSERT_NE(fundo = Inserir(t, elem(k)), nullptr);
            ASSERT_EQ(busca(t, k), fundo);
        }
        EXPECT_EQ(size(t), N);
        EXPECT_NE(crescente ? root(t)->dir : root(t)->esq, nullptr);
        EXPECT_EQ(crescente ? root(t)->esq : root(t)->dir, nullptr);
        // Every key found in order, upwards and downwards, each next to the
        // finger the one before left.
        for (int i = 0; i < N; ++i) {
            std::snprintf(k, sizeof k, "%07d", i);
            ASSERT_NE(busca(t, k), nullptr) << k;
        }
        for (int i = N - 1; i >= 0; --i) {
            std::snprintf(k, sizeof k, "%07d", i);
            ASSERT_NE(busca(t, k), nullptr) << k;
        }
        EXPECT_NE(busca(t, "0500000"), nullptr) << "a walk half a chain deep";
        EXPECT_EQ(busca(t, "0500000x"), nullptr);
        EXPECT_EQ(Inserir(t, elem("0500000")), nullptr);
        EXPECT_NE(Inserir(t, elem("0500000x")), nullptr);
        EXPECT_EQ(verifica_arvore(t), "");

        std::string l = listagem(t);
        EXPECT_EQ(std::count(l.begin(), l.end(), '('), N + 1);
        EXPECT_EQ(l.substr(0, 18), "\n 0000000 (info) \n");

        EXPECT_NE(Remover(t, "0500000x"), nullptr);
        EXPECT_STREQ(fundo->elem.chave, crescente ? "0999999" : "0000000");
        EXPECT_NE(Remover(t, fundo->elem.chave), nullptr);
        EXPECT_NE(Remover(t, root(t)->elem.chave), nullptr) << "the root with one child";
        EXPECT_EQ(size(t), N - 2);
        EXPECT_EQ(verifica_arvore(t), "");
        Destroi(t, nullptr);
    }
}

TEST(Destroi, NullTreeIsIgnoredAndASubtreeGoesAlone)
{
    Destroi(nullptr, nullptr);
    tipo_arvore* t = Definir_arvore();
    for (const char* k : {"m", "f", "t", "a", "h"})
        Inserir(t, elem(k));
    tipo_no* f = busca(t, "f");
    Destroi(t, f);
    root(t)->esq = nullptr;
    t->tamanho = 2;
    EXPECT_EQ(verifica_arvore(t), "");
    Destroi(t, nullptr);
}

}  // namespace