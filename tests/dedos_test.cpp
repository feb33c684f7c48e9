// The fingers, as the tree's callers see them: every answer the walk from
// the root gives, and each key of an ordered load or look-up reached in a
// few steps from a finger (tree/dedos.hpp); tests/tree_check.hpp checks
// every finger exact after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/apoio.hpp"
#include "tests/tree_check.hpp"
#include "tree/dedos.hpp"
#include "tree/tree.hpp"

namespace {

struct Dedos : ::testing::Test {
    tipo_arvore* t = Definir_arvore();
    ~Dedos() override { Destroi(t, nullptr); }
    void insere(std::initializer_list<const char*> ks)
    {
        for (const char* k : ks)
            ASSERT_NE(Inserir(t, elem(k, k)), nullptr) << k;
    }
    tipo_no* no(const char* k) { return busca(t, k); }
};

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
TEST_F(Dedos, SwapAndReplaceOfAnotherKeyDropTheFingers)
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
struct CadeiaLonga : Dedos {
    static constexpr int N = DEGRAUS + static_cast<int>(SUBIDA_MAX) / 2;
    void SetUp() override
    {
        insere({"0", "a"});
        for (int i = N - 1; i >= 0; --i)
            insere({chave_n(i).c_str()});
        ASSERT_EQ(dedos_em_uso(t), 1);
        ASSERT_EQ(no_do_primeiro(t), no(chave_n(0).c_str()));
    }
};

// A removal of a bound far above a path (beyond a short climb, so the search
// for it walks from the root) drops the finger rather than guess the bound
// that takes its place: only the walk from the root knows it.
TEST_F(Dedos, BoundsFarUpAChainAreNeverGuessed)
{
    insere({"0", "a"});
    for (int i = 3 * DEGRAUS; i >= 0; --i)
        insere({chave_n(i).c_str()});
    tipo_no* a = root(t)->dir;
    ASSERT_EQ(altura_do_primeiro(t), DEGRAUS) << "the path keeps the bottom of the chain";
    ASSERT_EQ(topo_do_primeiro(t).limite[ABAIXO], a);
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
TEST_F(Dedos, ABoundWhoseBoundsAreFarUpIsLeftToTheWalkFromTheRoot)
{
    insere({"0"});
    for (int i = 99; i >= 0; --i)
        insere({("y" + chave_n(i)).c_str()});
    insere({"a"});
    for (int i = DEGRAUS + 8; i >= 0; --i)
        insere({chave_n(i).c_str()});
    ASSERT_EQ(no_do_primeiro(t), no(chave_n(0).c_str()));
    const int cadeia = qual_primeiro(t);
    tipo_no* a = busca(t, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(qual_primeiro(t), cadeia) << "a finger of the walk from the root";
    EXPECT_EQ(dedos_em_uso(t), 2);
    EXPECT_EQ(verifica_arvore(t), "");
}

// Keys above the bottom of the chain: each is held by a step up the path,
// and the climb starts the walk there, on the same finger.
TEST_F(CadeiaLonga, AClimbStartsAtTheDeepestStepThatHoldsTheKey)
{
    const int qual = qual_primeiro(t);
    const tipo_no* topo = topo_do_primeiro(t).no;
    for (int i = 2; i < DEGRAUS / 2; i += 3) {
        const std::string k = chave_n(i);
        ASSERT_EQ(passos_do_dedo(t, k.c_str()), 0) << "a step of the path is the key's own";
        tipo_no* antes = no_do_primeiro(t);
        tipo_no* n = busca(t, k.c_str());
        ASSERT_NE(n, nullptr) << k;
        EXPECT_EQ(qual_primeiro(t), qual) << k << " found from the chain's finger";
        EXPECT_EQ(no_do_primeiro(t), n);
        EXPECT_EQ(topo_do_primeiro(t).no, topo) << k << " needed no walk from the root";
        EXPECT_EQ(dedos_em_uso(t), 1) << "a climb that pays moves the finger";
        EXPECT_GT(passos_do_dedo(t, antes->elem.chave), 0);
        ASSERT_EQ(verifica_arvore(t), "") << k;
    }
    // A new key between two of them hangs under the step that holds it.
    const std::string nova = chave_n(DEGRAUS / 2 + 3) + "m";
    ASSERT_EQ(passos_do_dedo(t, nova.c_str()), 0);
    ASSERT_NE(Inserir(t, elem(nova.c_str())), nullptr);
    EXPECT_EQ(qual_primeiro(t), qual);
    EXPECT_EQ(topo_do_primeiro(t).no, topo);
    EXPECT_EQ(verifica_arvore(t), "");
}

// Two runs woven together, the second starting at once above the first key
// of the first: they share a path near the root, so a climb serves each
// run's first keys from a shallow step, which does not pay; such a climb
// starts a finger of its own and leaves the other run's finger in place.
TEST_F(Dedos, AClimbThatDoesNotPayStartsAFingerOfItsOwn)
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
    EXPECT_GE(perdas_dos_dedos(t), PERDAS_MAX) << "random access does not pay for the fingers";
    EXPECT_EQ(verifica_arvore(t), "");

    std::sort(todas.begin(), todas.end());
    int ate_ligar = -1;
    for (int i = 0; i < 3 * static_cast<int>(AMOSTRA); ++i) {
        ASSERT_NE(busca(t, todas[1000 + i].c_str()), nullptr);
        if (ate_ligar < 0 && perdas_dos_dedos(t) == 0)
            ate_ligar = i;
    }
    EXPECT_GE(ate_ligar, 0) << "order coming back is seen";
    EXPECT_LE(ate_ligar, static_cast<int>(AMOSTRA) + 1);
    EXPECT_EQ(perdas_dos_dedos(t), 0u) << "and the fingers stay on while it lasts";
    EXPECT_EQ(verifica_arvore(t), "");
    Destroi(t, nullptr);
}

// Emptying the tree restarts the count of losses: after random access has
// turned the fingers off and every key is removed, keys in ascending order
// each go right under a finger, as in a new tree.
TEST(DedosLigam, AnEmptiedTreeServesKeysInOrderAtOnce)
{
    tipo_arvore* t = Definir_arvore();
    std::mt19937 rng(3);
    std::vector<std::string> todas;
    for (int i = 0; i < 2000; ++i) {
        std::string k = chave_n(static_cast<int>(rng() % 900000));
        if (Inserir(t, elem(k.c_str())))
            todas.push_back(k);
    }
    std::shuffle(todas.begin(), todas.end(), rng);
    for (const std::string& k : todas)
        ASSERT_NE(Remover(t, k.c_str()), nullptr) << k;
    ASSERT_EQ(size(t), 0);
    EXPECT_EQ(verifica_arvore(t), "");

    int longe = 0;
    for (int i = 0; i < 2 * static_cast<int>(AMOSTRA); ++i) {
        const std::string k = chave_n(i);
        longe += i > 1 && passos_do_dedo(t, k.c_str()) != 0;
        ASSERT_NE(Inserir(t, elem(k.c_str())), nullptr);
    }
    EXPECT_EQ(longe, 0) << "every key after the first two placed from a finger";
    EXPECT_EQ(dedos_em_uso(t), 1);
    EXPECT_EQ(verifica_arvore(t), "");
    Destroi(t, nullptr);
}

// Walks longer than a path keeps, from fingers whose rings have wrapped: on
// a chain of keys with gaps, look-ups further and further down it walk from
// the last one's finger until its ring wraps, then one walks past the ring's
// room from there.  Each answer is the walk from the root's, with its own
// key's information, and every finger stays exact.
struct AnelDado {
    int chaves;               // keys 0, 2, 4... of the load
    bool descendo;            // loaded in descending order, looked up mirrored
    std::vector<int> buscas;  // then looked up in this order
};

TEST(DedosLongos, WalksPastTheRingFromWrappedRings)
{
    const std::vector<AnelDado> casos = {
        {140, false, {10, 60, 110, 130, 270, 271, 250, 200}},
        {140, true, {10, 60, 110, 130, 270, 271, 250, 200}},
        {300, false, {20, 100, 180, 340, 341, 343, 500, 501, 502}},
    };
    auto chave = [](int i) {
        char k[16];
        std::snprintf(k, sizeof k, "i%05d", i);
        return std::string(k);
    };
    for (const AnelDado& caso : casos) {
        SCOPED_TRACE(std::to_string(caso.chaves) + (caso.descendo ? " keys descending" : " keys"));
        const int ultima = 2 * (caso.chaves - 1);
        tipo_arvore* t = Definir_arvore();
        for (int i = 0; i < caso.chaves; ++i) {
            const std::string k = chave(caso.descendo ? ultima - 2 * i : 2 * i);
            ASSERT_NE(Inserir(t, elem(k.c_str(), ("de " + k).c_str())), nullptr);
        }
        for (int b : caso.buscas) {
            const std::string k = chave(caso.descendo ? ultima - b : b);
            tipo_no* n = busca(t, k.c_str());
            EXPECT_EQ(n, busca_auxiliar(t, k.c_str(), root(t))) << k;
            if (n) {
                EXPECT_EQ(n->elem.informacao, "de " + k);
            }
            ASSERT_EQ(verifica_arvore(t), "") << "after " << k;
        }
        Destroi(t, nullptr);
    }
}

}  // namespace
