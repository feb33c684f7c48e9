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

// The fingers in use.
int dedos_em_uso(tipo_arvore* t)
{
    return static_cast<int>(std::count_if(std::begin(t->dedos.dedo), std::end(t->dedos.dedo),
                                          [](const tipo_dedo& d) { return d.altura > 0; }));
}

// Where the first finger is: the last step of its path.
tipo_no* no_do_primeiro(tipo_arvore* t)
{
    const tipo_dedo& d = t->dedos.dedo[t->dedos.ordem[0]];
    return d.altura > 0 ? degrau(d, d.altura - 1).no : nullptr;
}

// How many steps down the walk for a key takes from the nearest step of a
// finger that serves it (its bounds hold the key, or the key is its own), or
// -1 if none serves it.
int passos_do_dedo(tipo_arvore* t, const char* chave)
{
    int melhor = -1;
    for (const tipo_dedo& d : t->dedos.dedo) {
        for (int i = 0; i < d.altura; ++i) {
            const tipo_degrau& g = degrau(d, i);
            int passos = 0;
            if (std::strcmp(g.no->elem.chave, chave) != 0) {
                if (g.piso == g.no)
                    continue;
                if (g.piso && std::strcmp(g.piso->elem.chave, chave) >= 0)
                    continue;
                if (g.teto && std::strcmp(g.teto->elem.chave, chave) <= 0)
                    continue;
                const tipo_no* n = g.no;
                for (;;) {
                    int c = std::strcmp(n->elem.chave, chave);
                    const tipo_no* prox = c > 0 ? n->esq : c < 0 ? n->dir : nullptr;
                    if (!prox)
                        break;
                    n = prox;
                    ++passos;
                }
            }
            if (melhor < 0 || passos < melhor)
                melhor = passos;
        }
    }
    return melhor;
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

// The plain insertion, walking from the root every time: the shape that the
// tree's own insertion must give.
void insere_pela_raiz(tipo_arvore* r, const char* chave)
{
    if (isEmpty(r)) {
        root(r)->elem = elem(chave);
        r->tamanho = 1;
        return;
    }
    tipo_no* lugar = busca_auxiliar_pai(r, chave, root(r), nullptr);
    ASSERT_NE(lugar, nullptr) << chave;
    auto* n = new tipo_no{elem(chave), nullptr, nullptr, lugar};
    (std::strcmp(lugar->elem.chave, chave) > 0 ? lugar->esq : lugar->dir) = n;
    r->tamanho++;
}

bool mesma_forma(const tipo_no* a, const tipo_no* b)
{
    std::vector<std::pair<const tipo_no*, const tipo_no*>> pilha{{a, b}};
    while (!pilha.empty()) {
        auto [x, y] = pilha.back();
        pilha.pop_back();
        if (!x || !y) {
            if (x != y)
                return false;
            continue;
        }
        if (std::strcmp(x->elem.chave, y->elem.chave) != 0)
            return false;
        pilha.emplace_back(x->esq, y->esq);
        pilha.emplace_back(x->dir, y->dir);
    }
    return true;
}

// An order of keys, made of this many runs, each key but a few at most
// this many steps below a finger.
struct Padrao {
    std::vector<std::string> chaves;
    int corridas;
    int passos = 1;
};

Padrao padrao(const std::string& nome, int n)
{
    Padrao p{{}, 1};
    if (nome == "ascending" || nome == "descending") {
        for (int i = 0; i < n; ++i) {
            p.chaves.push_back(chave_n(nome == "ascending" ? i : n - 1 - i));
        }
    } else if (nome == "families") {
        // A word list in a dictionary's order: roots ascending, each followed
        // by its forms (root and suffix) shuffled, one family in nine
        // verb-sized; every fifth family with a capital and every fifth with
        // an accented first letter, placed where its plain spelling sorts,
        // so three ranges of keys grow at once.  They come after an ascending
        // run of keys that sort below all of them, which puts the families
        // deep enough that the fingers pay.
        std::mt19937 rng(13);
        p.corridas = 4;
        p.passos = 16;
        for (int i = 0; i < n / 10; ++i)
            p.chaves.push_back("0" + chave_n(i));
        for (int r = 0; static_cast<int>(p.chaves.size()) < n; ++r) {
            std::string raiz = chave_n(r);
            if (r % 5 == 3)
                raiz[0] = 'C';
            else if (r % 5 == 4)
                raiz[0] = '\xe7';
            std::vector<std::string> formas;
            for (int f = 0, m = r % 9 == 0 ? 60 : 1 + r % 4; f < m; ++f)
                formas.push_back(raiz + "-" + std::to_string(f * 37 % 101));
            std::shuffle(formas.begin(), formas.end(), rng);
            p.chaves.push_back(raiz);
            p.chaves.insert(p.chaves.end(), formas.begin(), formas.end());
        }
        p.chaves.resize(static_cast<std::size_t>(n));
    } else if (nome == "zigzag") {
        for (int i = 0; i < n; ++i) {
            p.chaves.push_back(chave_n(i % 2 == 0 ? i / 2 : n - 1 - i / 2));
        }
    } else {
        // K ascending runs, each over a range of keys of its own, woven at
        // random.
        int k = p.corridas = std::stoi(nome.substr(5));
        std::mt19937 rng(k);
        std::vector<int> proxima(k), vez;
        for (int r = 0; r < k; ++r) {
            proxima[r] = r * (n / k);
            vez.insert(vez.end(), n / k, r);
        }
        std::shuffle(vez.begin(), vez.end(), rng);
        for (int r : vez)
            p.chaves.push_back(chave_n(proxima[r]++));
    }
    return p;
}

class DedoEm : public ::testing::TestWithParam<const char*> {
protected:
    tipo_arvore* t = Definir_arvore();
    ~DedoEm() override { Destroi(t, nullptr); }

    // Looks every key of the pattern still stored up, in the pattern's order:
    // each is found as the walk from the root finds it, and all but a few
    // while the runs start are at most one step below a finger.
    void busca_em_ordem(const Padrao& p, const std::map<std::string, bool>& guardada)
    {
        int longe = 0;
        for (const std::string& k : p.chaves) {
            if (!guardada.at(k))
                continue;
            int passos = passos_do_dedo(t, k.c_str());
            longe += passos < 0 || passos > p.passos;
            tipo_no* n = busca(t, k.c_str());
            ASSERT_NE(n, nullptr) << k;
            ASSERT_EQ(n, busca_auxiliar(t, k.c_str(), root(t))) << k;
        }
        EXPECT_LE(longe, 2 * p.corridas);
        ASSERT_EQ(verifica_arvore(t), "");
    }
};

// Each pattern is loaded, looked up in its own order, and looked up again
// after removals, a swap, a Replace and a subtree teardown; every step keeps
// the shape of the plain insertion and every finger exact.
TEST_P(DedoEm, PlacesAndFindsEachKeyNextToAFinger)
{
    const int N = 1200;
    Padrao p = padrao(GetParam(), N);
    tipo_arvore* ref = Definir_arvore();
    std::map<std::string, bool> guardada;
    int longe = 0;
    for (const std::string& k : p.chaves) {
        int passos = passos_do_dedo(t, k.c_str());
        longe += passos < 0 || passos > p.passos - 1;
        tipo_no* n = Inserir(t, elem(k.c_str()));
        ASSERT_NE(n, nullptr) << k;
        insere_pela_raiz(ref, k.c_str());
        guardada[k] = true;
        ASSERT_EQ(busca(t, k.c_str()), n);
        ASSERT_EQ(verifica_arvore(t), "") << k;
    }
    // Runs that start next to each other share a path until a climb leaves a
    // finger behind for one of them: a few more keys while they start.
    EXPECT_LE(longe, 3 * p.corridas) << "all but a few keys go right under a finger";
    EXPECT_TRUE(mesma_forma(root(t), root(ref)));
    Destroi(ref, nullptr);
    if (p.corridas == 1) {
        EXPECT_EQ(dedos_em_uso(t), 1) << "one finger moved along the whole load";
    }
    busca_em_ordem(p, guardada);

    // Removals: every third key, in the pattern's order.
    for (std::size_t i = 0; i < p.chaves.size(); i += 3) {
        ASSERT_NE(Remover(t, p.chaves[i].c_str()), nullptr);
        guardada[p.chaves[i]] = false;
        ASSERT_EQ(verifica_arvore(t), "") << p.chaves[i];
    }
    busca_em_ordem(p, guardada);

    // A swap undone, and a Replace of another key undone: the fingers go.
    tipo_no* a = busca(t, p.chaves[1].c_str());
    tipo_no* b = busca(t, p.chaves[2].c_str());
    swap(t, a, b);
    swap(t, a, b);
    EXPECT_EQ(dedos_em_uso(t), 0);
    busca_em_ordem(p, guardada);
    tipo_elem antes = Replace(t, a, elem("outra"));
    EXPECT_EQ(dedos_em_uso(t), 0);
    Replace(t, a, antes);
    busca_em_ordem(p, guardada);
    // A Replace of the same key keeps them.
    tipo_no* primeiro = no_do_primeiro(t);
    Replace(t, a, elem(antes.chave, "nova"));
    EXPECT_EQ(no_do_primeiro(t), primeiro);
    EXPECT_EQ(verifica_arvore(t), "");

    // The subtree of a child of the root goes; the caller unlinks it and
    // recounts.
    tipo_no* r = root(t);
    tipo_no* sub = r->dir ? r->dir : r->esq;
    Destroi(t, sub);
    (r->dir == sub ? r->dir : r->esq) = nullptr;
    EXPECT_EQ(dedos_em_uso(t), 0);
    t->tamanho = 0;
    for (auto& [k, sim] : guardada)
        if (sim && busca_auxiliar_pai(t, k.c_str(), r, nullptr) == nullptr)
            t->tamanho++;
        else
            sim = false;
    ASSERT_EQ(verifica_arvore(t), "");
    busca_em_ordem(p, guardada);
}

INSTANTIATE_TEST_SUITE_P(Padroes, DedoEm,
                         ::testing::Values("ascending", "descending", "zigzag", "runs-2", "runs-5",
                                           "runs-8", "families"),
                         [](const auto& info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// Neighbouring keys in the middle of a large random tree: looked up upwards
// and downwards, each is below a finger or is a finger's bound, a few steps
// on average; new keys between two neighbours go right under a finger; and
// removing them keeps the fingers serving.
TEST(DedoNoMeio, NeighbouringKeysOfARandomTree)
{
    tipo_arvore* t = Definir_arvore();
    std::mt19937 rng(11);
    std::vector<std::string> todas;
    for (int i = 0; i < 20000; ++i) {
        std::string k = chave_n(static_cast<int>(rng() % 900000) + 10000);
        if (Inserir(t, elem(k.c_str())))
            todas.push_back(k);
    }
    std::sort(todas.begin(), todas.end());
    const std::vector<std::string> vizinhas(todas.begin() + 9000, todas.begin() + 9500);

    auto em_ordem = [&](const std::vector<std::string>& ks, bool presentes) {
        SCOPED_TRACE(ks.front() + " to " + ks.back());
        int longe = 0;
        int passos = 0;
        for (const std::string& k : ks) {
            int p = passos_do_dedo(t, k.c_str());
            longe += p < 0;
            passos += std::max(p, 0);
            tipo_no* n = busca(t, k.c_str());
            EXPECT_EQ(n, busca_auxiliar(t, k.c_str(), root(t))) << k;
            EXPECT_EQ(n != nullptr, presentes) << k;
        }
        // After random access the tree takes a few walks to see order again.
        EXPECT_LE(longe, static_cast<int>(AMOSTRA));
        EXPECT_LE(passos, 3 * static_cast<int>(ks.size()));
        EXPECT_EQ(verifica_arvore(t), "");
    };
    em_ordem(vizinhas, true);
    em_ordem(std::vector<std::string>(vizinhas.rbegin(), vizinhas.rend()), true);

    // New keys just above one of them, below the next.
    std::vector<std::string> novas;
    novas.reserve(300);
    for (int i = 0; i < 300; ++i)
        novas.push_back(vizinhas[100] + "-" + chave_n(i));
    int longe = 0;
    for (const std::string& k : novas) {
        longe += passos_do_dedo(t, k.c_str()) != 0;
        ASSERT_NE(Inserir(t, elem(k.c_str())), nullptr);
        ASSERT_EQ(verifica_arvore(t), "");
    }
    EXPECT_LE(longe, 1);
    em_ordem(novas, true);

    // Removed upwards, every other one; the rest still found near a finger.
    for (std::size_t i = 0; i < vizinhas.size(); i += 2) {
        ASSERT_NE(Remover(t, vizinhas[i].c_str()), nullptr);
        ASSERT_EQ(verifica_arvore(t), "");
    }
    std::vector<std::string> restantes;
    for (std::size_t i = 1; i < vizinhas.size(); i += 2)
        restantes.push_back(vizinhas[i]);
    em_ordem(restantes, true);
    em_ordem(novas, true);
    Destroi(t, nullptr);
}

// Once swap or a Replace of another key breaks the order, busca still
// answers as the walk from the root does: no finger survives to tell
// otherwise.
TEST_F(Arvore, SwapAndReplaceOfAnotherKeyDropTheFingers)
{
    insere({"b", "a", "c"});
    tipo_no* b = no("b");
    tipo_no* c = no("c");
    ASSERT_EQ(no_do_primeiro(t), c);
    swap(t, b, c);
    EXPECT_EQ(verifica_arvore(t), "keys out of order at b");
    EXPECT_EQ(busca(t, "b"), busca_auxiliar(t, "b", root(t)));
    EXPECT_EQ(busca(t, "b"), nullptr) << "the walk from the root turns left at c";
    swap(t, b, c);
    ASSERT_EQ(no("c"), c);
    Replace(t, c, elem("a0"));
    EXPECT_EQ(busca(t, "a0"), busca_auxiliar(t, "a0", root(t)));
    EXPECT_EQ(busca(t, "a0"), nullptr);
    Replace(t, c, elem("c"));
    EXPECT_EQ(no("c"), c);
    EXPECT_EQ(verifica_arvore(t), "");
}

// A chain of left children longer than a path keeps: the finger at its
// bottom has every node of the chain below "a", whose right subtree it is,
// as its lower bound, above its top step (within a short climb of it).
struct CadeiaLonga : Arvore {
    static constexpr int N = DEGRAUS + static_cast<int>(SUBIDA_MAX) / 2;
    void SetUp() override
    {
        insere({"0", "a"});
        for (int i = N - 1; i >= 0; --i)
            insere({chave_n(i).c_str()});
        ASSERT_EQ(dedos_em_uso(t), 1);
        ASSERT_EQ(no_do_primeiro(t), no(chave_n(0).c_str()));
    }
    const tipo_dedo& primeiro() { return t->dedos.dedo[t->dedos.ordem[0]]; }
};

// A removal of a bound far above a path (beyond a short climb, so the search
// for it walks from the root) drops the finger rather than guess the bound
// that takes its place: only the walk from the root knows it.
TEST_F(Arvore, BoundsFarUpAChainAreNeverGuessed)
{
    insere({"0", "a"});
    for (int i = 3 * DEGRAUS; i >= 0; --i)
        insere({chave_n(i).c_str()});
    const tipo_dedo& d = t->dedos.dedo[t->dedos.ordem[0]];
    tipo_no* a = root(t)->dir;
    ASSERT_EQ(d.altura, DEGRAUS) << "the path keeps the bottom of the chain";
    ASSERT_EQ(degrau(d, 0).piso, a);
    ASSERT_NE(Remover(t, "a"), nullptr);
    EXPECT_EQ(dedos_em_uso(t), 1) << "the chain's finger is dropped, the removal's own moves on";
    EXPECT_EQ(no_do_primeiro(t), root(t)->dir) << "to the child that took a's place";
    EXPECT_EQ(verifica_arvore(t), "") << "every bound left is the real one";
    EXPECT_NE(busca(t, chave_n(0).c_str()), nullptr);
    EXPECT_EQ(verifica_arvore(t), "");
}

// A key outside the path's top step: the climb gives up and the walk from
// the root places it, with a finger of its own; the chain's finger stays.
TEST_F(CadeiaLonga, AClimbPastTheTopGivesUp)
{
    tipo_no* a = root(t)->dir;
    EXPECT_EQ(passos_do_dedo(t, "5"), -1);
    tipo_no* cinco = Inserir(t, elem("5"));
    ASSERT_NE(cinco, nullptr);
    EXPECT_EQ(cinco->pai, a);
    EXPECT_EQ(dedos_em_uso(t), 2);
    EXPECT_EQ(verifica_arvore(t), "");
    EXPECT_EQ(passos_do_dedo(t, chave_n(0).c_str()), 0) << "the chain's finger is still there";
}

// The bottom's lower bound, far above the path: its own bounds are a short
// climb up from it, and the finger moves there without a walk from the root.
TEST_F(CadeiaLonga, ABoundAboveThePathIsFoundByAShortClimb)
{
    tipo_no* a = root(t)->dir;
    EXPECT_EQ(busca(t, "a"), a);
    EXPECT_EQ(no_do_primeiro(t), a);
    EXPECT_EQ(dedos_em_uso(t), 1);
    EXPECT_EQ(verifica_arvore(t), "");
}

// The same bound at the bottom of a long chain of its own: finding its
// bounds would climb that chain, so the search gives up on the finger and
// walks from the root instead.
TEST_F(Arvore, ABoundWhoseBoundsAreFarUpIsLeftToTheWalkFromTheRoot)
{
    insere({"0"});
    for (int i = 99; i >= 0; --i)
        insere({("y" + chave_n(i)).c_str()});
    insere({"a"});
    for (int i = DEGRAUS + 8; i >= 0; --i)
        insere({chave_n(i).c_str()});
    ASSERT_EQ(no_do_primeiro(t), no(chave_n(0).c_str()));
    const std::uint8_t cadeia = t->dedos.ordem[0];
    tipo_no* a = busca(t, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(t->dedos.ordem[0], cadeia) << "a finger of the walk from the root";
    EXPECT_EQ(dedos_em_uso(t), 2);
    EXPECT_EQ(verifica_arvore(t), "");
}

// Keys above the bottom of the chain: each is held by a step up the path,
// and the climb starts the walk there, on the same finger.
TEST_F(CadeiaLonga, AClimbStartsAtTheDeepestStepThatHoldsTheKey)
{
    const std::uint8_t qual = t->dedos.ordem[0];
    const tipo_no* topo = degrau(primeiro(), 0).no;
    for (int i = 2; i < DEGRAUS / 2; i += 3) {
        const std::string k = chave_n(i);
        ASSERT_EQ(passos_do_dedo(t, k.c_str()), 0) << "a step of the path is the key's own";
        tipo_no* antes = no_do_primeiro(t);
        tipo_no* n = busca(t, k.c_str());
        ASSERT_NE(n, nullptr) << k;
        EXPECT_EQ(t->dedos.ordem[0], qual) << k << " found from the chain's finger";
        EXPECT_EQ(no_do_primeiro(t), n);
        EXPECT_EQ(degrau(primeiro(), 0).no, topo) << k << " needed no walk from the root";
        EXPECT_EQ(dedos_em_uso(t), 1) << "a climb that pays moves the finger";
        EXPECT_GT(passos_do_dedo(t, antes->elem.chave), 0);
        ASSERT_EQ(verifica_arvore(t), "") << k;
    }
    // A new key between two of them hangs under the step that holds it.
    const std::string nova = chave_n(DEGRAUS / 2 + 3) + "m";
    ASSERT_EQ(passos_do_dedo(t, nova.c_str()), 0);
    ASSERT_NE(Inserir(t, elem(nova.c_str())), nullptr);
    EXPECT_EQ(t->dedos.ordem[0], qual);
    EXPECT_EQ(degrau(primeiro(), 0).no, topo);
    EXPECT_EQ(verifica_arvore(t), "");
}

// Two runs woven together, the second starting at once above the first key
// of the first: they share a path near the root, so a climb serves each
// run's first keys from a shallow step, which does not pay; such a climb
// starts a finger of its own and leaves the other run's finger in place.
TEST_F(Arvore, AClimbThatDoesNotPayStartsAFingerOfItsOwn)
{
    insere({"b", "m"});
    for (int i = 0; i < 30; ++i) {
        const std::string baixo = "b" + chave_n(i);
        const std::string alto = "m" + chave_n(i);
        ASSERT_NE(Inserir(t, elem(baixo.c_str())), nullptr);
        ASSERT_NE(Inserir(t, elem(alto.c_str())), nullptr);
        ASSERT_EQ(verifica_arvore(t), "") << i;
    }
    EXPECT_EQ(dedos_em_uso(t), 2) << "one finger per run";
    EXPECT_EQ(passos_do_dedo(t, ("b" + chave_n(30)).c_str()), 0);
    EXPECT_EQ(passos_do_dedo(t, ("m" + chave_n(30)).c_str()), 0);
}

// Random access turns the fingers off within a few searches; keys in order
// after it turn them on again within one sampling period.
TEST(DedosLigam, OffUnderRandomAccessAndBackOnForOrder)
{
    tipo_arvore* t = Definir_arvore();
    std::mt19937 rng(5);
    std::vector<std::string> todas;
    for (int i = 0; i < 5000; ++i) {
        std::string k = chave_n(static_cast<int>(rng() % 900000));
        if (Inserir(t, elem(k.c_str())))
            todas.push_back(k);
    }
    for (int i = 0; i < 200; ++i)
        busca(t, todas[rng() % todas.size()].c_str());
    EXPECT_GE(t->dedos.perdas, PERDAS_MAX) << "random access does not pay for the fingers";
    EXPECT_EQ(verifica_arvore(t), "");

    std::sort(todas.begin(), todas.end());
    int ate_ligar = -1;
    for (int i = 0; i < 3 * static_cast<int>(AMOSTRA); ++i) {
        ASSERT_NE(busca(t, todas[1000 + i].c_str()), nullptr);
        if (ate_ligar < 0 && t->dedos.perdas == 0)
            ate_ligar = i;
    }
    EXPECT_GE(ate_ligar, 0) << "order coming back is seen";
    EXPECT_LE(ate_ligar, static_cast<int>(AMOSTRA) + 1);
    EXPECT_EQ(t->dedos.perdas, 0u) << "and the fingers stay on while it lasts";
    EXPECT_EQ(verifica_arvore(t), "");
    Destroi(t, nullptr);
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
