#include "tree/tree.hpp"

#include "tree/dedos.hpp"

namespace {

// A range of keys being built: its size, and once its left part is built,
// the node that stands over it.
struct faixa {
    std::int32_t n;
    tipo_no* meio;
};

// A tree of 2^31 - 1 keys is 31 levels deep; one range a level, and one
// more for the empty range below the last.
constexpr int FAIXAS = 32;

// Links n nodes, which proximo() gives in key order, into the shape of
// median-first insertion and returns its root, whose pai is null; n > 0.
template <class Proximo>
tipo_no* monta(std::int32_t n, Proximo proximo)
{
    // In key order: a range of n keys is its lower half of (n - 1) / 2 keys,
    // built first, then its median, then its upper half.  feito is the root
    // of the range built last.
    faixa pilha[FAIXAS];
    int topo = 0;
    pilha[0] = {n, nullptr};
    tipo_no* feito = nullptr;
    for (;;) {
        faixa& f = pilha[topo];
        if (f.meio == nullptr && f.n > 0) {
            // Down into the lower half.
            pilha[++topo] = {(f.n - 1) / 2, nullptr};
            continue;
        }
        if (f.meio == nullptr) {
            feito = nullptr;  // an empty range
        } else {
            // The upper half is built: hang it, and the range is whole.
            f.meio->dir = feito;
            if (feito)
                feito->pai = f.meio;
            feito = f.meio;
        }
        if (topo == 0)
            break;
        faixa& acima = pilha[--topo];
        if (acima.meio != nullptr)
            continue;
        // Its lower half is built: its median comes next, then its upper
        // half.
        tipo_no* m = proximo();
        m->esq = feito;
        if (feito)
            feito->pai = m;
        acima.meio = m;
        pilha[++topo] = {acima.n - 1 - (acima.n - 1) / 2, nullptr};
    }
    feito->pai = nullptr;
    return feito;
}

}  // namespace

void EquilibraArvore(tipo_arvore* t)
{
    larga_dedos(t);
    if (t->tamanho < 2)
        return;
    // The nodes not taken yet are a tree of their own: its lowest node comes
    // to its top by right rotations, and is taken from there, its right
    // subtree then the rest.  A chain, as keys inserted in order leave, is
    // walked once.
    tipo_no* resto = t->raiz;
    t->raiz = monta(t->tamanho, [&resto] {
        while (tipo_no* e = resto->esq) {
            resto->esq = e->dir;
            e->dir = resto;
            resto = e;
        }
        tipo_no* m = resto;
        resto = resto->dir;
        return m;
    });
}

void ConstroiArvore(tipo_arvore* t, std::int32_t n, void (*proximo)(tipo_elem& e, void* dados),
                    void* dados)
{
    larga_dedos(t);
    if (t->tamanho != 0 || n <= 0)
        return;
    tipo_no* raiz = t->raiz;
    bool primeiro = true;
    t->raiz = monta(n, [&] {
        // The root node that the tree already has holds the first element.
        tipo_no* m = primeiro ? raiz : new tipo_no;
        primeiro = false;
        proximo(m->elem, dados);
        return m;
    });
    t->tamanho = n;
}
