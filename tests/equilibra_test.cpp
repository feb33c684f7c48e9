// EquilibraArvore as a caller uses it: any tree in, the shape of median-first
// insertion out, the same nodes holding the same elements, a sound tree that
// every operation then works on.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/altura.hpp"
#include "tests/apoio.hpp"
#include "tests/tree_check.hpp"
#include "tree/tree.hpp"

namespace {

// The keys of a sorted range, lower median first, then the lower part and
// the upper part the same way: the order the contract's shape comes from.
void mediana_primeiro(const std::vector<std::string>& ordenadas, std::size_t de, std::size_t ate,
                      std::vector<std::string>& saida)
{
    // This test must come before the subtraction below: for an empty range ate - de - 1 is
    // unsigned and would wrap to a huge index.
    if (de >= ate)
        return;
    // The range is half-open and the median is left out of both calls, so each one is shorter.
    // With four keys, 0 + (4 - 0 - 1) / 2 picks index 1, leaving [0, 1) and [2, 4).
    std::size_t meio = de + (ate - de - 1) / 2;
    saida.push_back(ordenadas[meio]);
    mediana_primeiro(ordenadas, de, meio, saida);
    mediana_primeiro(ordenadas, meio + 1, ate, saida);
}

// Inserts in the order given, which is what decides the tree's shape. Each element's information
// is "i" plus its key, so an element that ends up under the wrong key can be told. A repeated key
// fails the expectation, and the caller must call Destroi on the result.
tipo_arvore* insere_todas(const std::vector<std::string>& chaves)
{
    tipo_arvore* t = Definir_arvore();
    for (const std::string& k : chaves)
        EXPECT_NE(Inserir(t, elem(k.c_str(), ("i" + k).c_str())), nullptr) << k;
    return t;
}

// The shape as text, pre-order through the accessors: "(chave esq dir)", an
// absent child as "-".
std::string forma(tipo_arvore* t)
{
    // An empty tree still has a root node, so without this test the walk would print an element
    // that the tree no longer holds.
    if (isEmpty(t))
        return "";
    std::string s;
    std::vector<tipo_no*> pendentes{root(t)};
    while (!pendentes.empty()) {
        tipo_no* n = pendentes.back();
        pendentes.pop_back();
        if (!n) {
            // The marks let the text fix the shape without relying on key order: b with a on its
            // left gives "b a - - - ", with a on its right "b - a - - ".
            s += "- ";
            continue;
        }
        s += elem_(t, n).chave;
        s += ' ';
        // The right child goes in first so that the left one is popped first, which makes the walk
        // pre-order.
        pendentes.push_back(rightChild(t, n));
        pendentes.push_back(leftChild(t, n));
    }
    return s;
}

// Which node holds each key, and what it holds.
std::map<std::string, std::pair<tipo_no*, std::string>> nos(tipo_arvore* t)
{
    std::map<std::string, std::pair<tipo_no*, std::string>> m;
    std::vector<tipo_no*> pendentes;
    if (!isEmpty(t))
        pendentes.push_back(root(t));
    while (!pendentes.empty()) {
        tipo_no* n = pendentes.back();
        pendentes.pop_back();
        // Key and information are copied into strings, so the map stays a snapshot when the tree
        // is changed later. The node is kept as a bare address, to be compared only.
        m[elem_(t, n).chave] = {n, elem_(t, n).informacao};
        for (tipo_no* f : {leftChild(t, n), rightChild(t, n)})
            if (f)
                pendentes.push_back(f);
    }
    return m;
}

enum class ordem { crescente, decrescente, aleatoria, zigue_zague, ja_equilibrada };

// ordenadas must be in ascending order, as the other orders are derived from it. Only aleatoria
// uses semente.
std::vector<std::string> na_ordem(const std::vector<std::string>& ordenadas, ordem o,
                                  unsigned semente)
{
    std::vector<std::string> v = ordenadas;
    switch (o) {
    case ordem::crescente:
        break;
    case ordem::decrescente:
        std::reverse(v.begin(), v.end());
        break;
    case ordem::aleatoria:
        std::shuffle(v.begin(), v.end(), std::mt19937(semente));
        break;
    case ordem::zigue_zague:
        v.clear();
        // Takes the lowest and the highest remaining key in turn: five keys come out as 0, 4, 1,
        // 3, 2. Each falls between the two before it, so insertion gives a chain that turns at
        // every node. The inner test keeps the middle key of an odd count from being stored twice.
        for (std::size_t i = 0, j = ordenadas.size(); i < j;) {
            v.push_back(ordenadas[i++]);
            if (i < j)
                v.push_back(ordenadas[--j]);
        }
        break;
    case ordem::ja_equilibrada:
        // v starts as a copy of the sorted keys and mediana_primeiro appends, so without this
        // every key would be there twice.
        v.clear();
        mediana_primeiro(ordenadas, 0, ordenadas.size(), v);
        break;
    }
    return v;
}

// mediana_primeiro and na_ordem take this result as sorted, so chave_n has to give keys that
// ascend with i. A negative n would turn into a huge size in reserve.
std::vector<std::string> chaves(int n)
{
    std::vector<std::string> v;
    v.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v.push_back(chave_n(i));
    return v;
}

}  // namespace

TEST(EquilibraArvore, TakesTheShapeOfMedianFirstInsertionKeepingEveryNode)
{
    const ordem ordens[] = {ordem::crescente, ordem::decrescente, ordem::aleatoria,
                            ordem::zigue_zague, ordem::ja_equilibrada};
    // The sizes cluster around powers of two, where a balanced tree gains a level: 7 keys fill
    // three levels and 8 need a fourth.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100, 1000, 4097}) {
        const std::vector<std::string> ordenadas = chaves(n);
        std::vector<std::string> mf;
        mediana_primeiro(ordenadas, 0, ordenadas.size(), mf);
        tipo_arvore* modelo = insere_todas(mf);
        const std::string esperada = forma(modelo);
        Destroi(modelo, nullptr);
        for (ordem o : ordens) {
            SCOPED_TRACE("n " + std::to_string(n) + ", order " +
                         std::to_string(static_cast<int>(o)));
            tipo_arvore* t = insere_todas(na_ordem(ordenadas, o, static_cast<unsigned>(n)));
            // Taken before the call, so that the comparison below also fails if a node was
            // replaced by a new one holding the same element.
            const auto antes = nos(t);
            EquilibraArvore(t);
            // An ASSERT, since the walks below follow the child links and need a sound tree to
            // end.
            ASSERT_EQ(verifica_arvore(t), "");
            EXPECT_EQ(size(t), n);
            EXPECT_EQ(forma(t), esperada);
            EXPECT_LE(altura(t), teto_log2(n));
            EXPECT_EQ(nos(t), antes);  // the same nodes, each with its element
            // forma and nos go down through child links only, so a stale parent link at the root
            // needs its own check.
            EXPECT_EQ(parent(t, root(t)), nullptr);
            Destroi(t, nullptr);
        }
    }
}

TEST(EquilibraArvore, LeavesAnEmptyTreeAndItsRootNodeAsTheyAre)
{
    tipo_arvore* t = Definir_arvore();
    tipo_no* r = root(t);
    EquilibraArvore(t);
    EXPECT_EQ(root(t), r);
    EXPECT_EQ(verifica_arvore(t), "");
    // Emptied: the root node keeps its stale element and stays.
    Inserir(t, elem("a"));
    Remover(t, "a");
    r = root(t);
    EquilibraArvore(t);
    EXPECT_EQ(root(t), r);
    EXPECT_EQ(isEmpty(t), 1);
    EXPECT_EQ(verifica_arvore(t), "");
    ASSERT_NE(Inserir(t, elem("b", "x")), nullptr);
    EXPECT_STREQ(busca(t, "b")->elem.informacao, "x");
    Destroi(t, nullptr);
}

// Fingers held from the walks before would point into the old shape: every
// operation after must still answer and keep the tree sound.
TEST(EquilibraArvore, EveryOperationWorksOnTheTreeAfter)
{
    const int n = 3000;
    std::vector<std::string> ordenadas;
    ordenadas.reserve(n);
    // Only even numbers are stored, so each odd one is an absent key right after a stored one, for
    // the failed look-ups and the insertions below.
    for (int i = 0; i < n; ++i)
        ordenadas.push_back(chave_n(2 * i));
    tipo_arvore* t = insere_todas(ordenadas);  // a chain, its fingers at the end
    for (int i = n - 50; i < n; ++i)
        ASSERT_NE(busca(t, chave_n(2 * i).c_str()), nullptr);
    EquilibraArvore(t);
    ASSERT_EQ(verifica_arvore(t), "");
    for (int i = 0; i < n; ++i) {
        tipo_no* x = busca(t, chave_n(2 * i).c_str());
        ASSERT_NE(x, nullptr) << i;
        EXPECT_EQ(std::string(x->elem.informacao), "i" + chave_n(2 * i));
        EXPECT_EQ(busca(t, chave_n(2 * i + 1).c_str()), nullptr) << i;
    }
    // Adds the 200 odd keys from 5999 down to 5601, all at the high end, while the removals below
    // take the 300 lowest even ones.
    for (int i = n - 1; i >= n - 200; --i)
        ASSERT_NE(Inserir(t, elem(chave_n(2 * i + 1).c_str())), nullptr);
    EXPECT_EQ(Inserir(t, elem(chave_n(0).c_str())), nullptr);
    for (int i = 0; i < 300; ++i)
        ASSERT_NE(Remover(t, chave_n(2 * i).c_str()), nullptr);
    EXPECT_EQ(verifica_arvore(t), "");
    EXPECT_EQ(size(t), n + 200 - 300);
    EquilibraArvore(t);  // again, over a tree that removals changed
    EXPECT_EQ(verifica_arvore(t), "");
    EXPECT_LE(altura(t), teto_log2(size(t)));
    Destroi(t, nullptr);
}

// A chain of a million: linear, and no recursion that its depth could
// overflow.
TEST(EquilibraArvore, AMillionKeyChainComesOutTwentyLevelsDeep)
{
    tipo_arvore* t = Definir_arvore();
    for (int i = 0; i < 1000000; ++i)
        ASSERT_NE(Inserir(t, elem(chave_n(i).c_str())), nullptr);
    EquilibraArvore(t);
    // 19 levels hold at most 524,287 nodes and 20 hold 1,048,575, so a million keys need exactly
    // 20.
    EXPECT_EQ(altura(t), 20);
    EXPECT_EQ(verifica_arvore(t), "");
    // The lower median of a million keys is index (1000000 - 1) / 2 = 499999.
    EXPECT_STREQ(elem_(t, root(t)).chave, chave_n(499999).c_str());
    Destroi(t, nullptr);
}

namespace {

// The state handed to da_elemento through its void pointer. The vector is not owned and must
// outlive the build; proxima is the next index and so also the number of elements asked for.
struct fonte {
    const std::vector<std::string>* chaves;
    std::size_t proxima = 0;
};

// Gives the keys in ascending order, one per call, with the same information as insere_todas so
// that both trees can be compared. There is no bounds check: it must not be called more often than
// there are keys.
void da_elemento(tipo_elem& e, void* dados)
{
    auto& f = *static_cast<fonte*>(dados);
    const std::string& k = (*f.chaves)[f.proxima++];
    e = elem(k.c_str(), ("i" + k).c_str());
}

}  // namespace

TEST(ConstroiArvore, BuildsTheShapeOfMedianFirstInsertionInTheRootNodeAndNewOnes)
{
    for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 16, 31, 33, 100, 4097}) {
        SCOPED_TRACE("n " + std::to_string(n));
        const std::vector<std::string> ordenadas = chaves(n);
        std::vector<std::string> mf;
        mediana_primeiro(ordenadas, 0, ordenadas.size(), mf);
        tipo_arvore* modelo = insere_todas(mf);

        tipo_arvore* t = Definir_arvore();
        // Noted before the build, to find out afterwards whether this node is among those of the
        // finished tree, under whichever key.
        tipo_no* raiz = root(t);
        fonte f{&ordenadas};
        ConstroiArvore(t, n, da_elemento, &f);
        EXPECT_EQ(f.proxima, ordenadas.size());  // each element asked for once
        ASSERT_EQ(verifica_arvore(t), "");
        EXPECT_EQ(size(t), n);
        EXPECT_EQ(forma(t), forma(modelo));
        EXPECT_LE(altura(t), teto_log2(n));
        const auto feitos = nos(t);
        const auto esperados = nos(modelo);
        ASSERT_EQ(feitos.size(), esperados.size());
        bool raiz_usada = false;
        for (const auto& [chave, no] : feitos) {
            // The two trees have different nodes, so only the information is compared. With equal
            // sizes and every key found by at, the key sets are equal too.
            EXPECT_EQ(no.second, esperados.at(chave).second) << chave;
            raiz_usada = raiz_usada || no.first == raiz;
        }
        EXPECT_TRUE(raiz_usada);
        Destroi(modelo, nullptr);
        Destroi(t, nullptr);
    }
}

TEST(ConstroiArvore, LeavesATreeThatHoldsKeysOrACountOfNoneAsItIs)
{
    const std::vector<std::string> ks = chaves(10);
    tipo_arvore* t = Definir_arvore();
    fonte f{&ks};
    for (int n : {0, -1}) {
        ConstroiArvore(t, n, da_elemento, &f);
        EXPECT_EQ(isEmpty(t), 1);
    }
    // The source still has all ten keys to give, so the one key held here is the only reason for
    // the build to be refused.
    ASSERT_NE(Inserir(t, elem("zz")), nullptr);
    const std::string antes = forma(t);
    ConstroiArvore(t, 10, da_elemento, &f);
    // Covers all three calls, as they share f: neither the counts of 0 and -1 nor the tree in use
    // made it ask for an element.
    EXPECT_EQ(f.proxima, 0u);
    EXPECT_EQ(forma(t), antes);
    EXPECT_EQ(size(t), 1);
    Destroi(t, nullptr);
}

TEST(ConstroiArvore, EveryOperationWorksOnTheTreeItBuilt)
{
    const std::vector<std::string> ks = chaves(2000);
    tipo_arvore* t = Definir_arvore();
    fonte f{&ks};
    ConstroiArvore(t, static_cast<std::int32_t>(ks.size()), da_elemento, &f);
    for (const std::string& k : ks)
        ASSERT_NE(busca(t, k.c_str()), nullptr) << k;
    EXPECT_EQ(busca(t, "c"), nullptr);
    EXPECT_EQ(Inserir(t, elem(ks[7].c_str())), nullptr);
    ASSERT_NE(Inserir(t, elem("d")), nullptr);
    for (std::size_t i = 0; i < ks.size(); i += 3)
        ASSERT_NE(Remover(t, ks[i].c_str()), nullptr);
    EXPECT_EQ(verifica_arvore(t), "");
    // The removals take indices 0, 3, up to 1998, which is 667 keys; the 1 is the added "d".
    EXPECT_EQ(size(t), 2000 + 1 - 667);
    Destroi(t, nullptr);
}
