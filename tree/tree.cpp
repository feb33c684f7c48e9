#include "tree/tree.hpp"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "io/io.hpp"
#include "tree/compara.hpp"
#include "tree/dedos.hpp"

tipo_arvore* Definir_arvore()
{
    auto* t = new tipo_arvore;
    auto* r = new tipo_no;
    r->dir = r->esq = r->pai = nullptr;
    t->raiz = r;
    t->tamanho = 0;
    larga_dedos(t);
    return t;
}

int size(tipo_arvore* t)
{
    return t->tamanho;
}

int isEmpty(tipo_arvore* t)
{
    return t->tamanho == 0;
}

tipo_no* root(tipo_arvore* t)
{
    return t->raiz;
}

tipo_no* parent(tipo_arvore* t, tipo_no* n)
{
    return n == root(t) ? nullptr : n->pai;
}

tipo_no* leftChild(tipo_arvore*, tipo_no* n)
{
    return n ? n->esq : nullptr;
}

tipo_no* rightChild(tipo_arvore*, tipo_no* n)
{
    return n ? n->dir : nullptr;
}

tipo_no* sibling(tipo_arvore*, tipo_no* n)
{
    tipo_no* p = n->pai;
    if (!p)
        return nullptr;
    if (p->esq == n)
        return p->dir;
    if (p->dir == n)
        return p->esq;
    return nullptr;
}

int isExternal(tipo_arvore*, tipo_no* n)
{
    return !n->esq && !n->dir;
}

int isInternal(tipo_arvore* t, tipo_no* n)
{
    return !isExternal(t, n);
}

int isRoot(tipo_arvore*, tipo_no* n)
{
    return n->pai == nullptr;
}

tipo_elem& elem_(tipo_arvore*, tipo_no* n)
{
    return n->elem;
}

// cppcheck-suppress passedByValue ; elements cross the interface by value
tipo_elem Replace(tipo_arvore* t, tipo_no* n, tipo_elem e)
{
    tipo_elem antes = n->elem;
    n->elem = e;
    if (compara(antes.chave, e.chave) != 0)
        larga_dedos(t);
    return antes;
}

void swap(tipo_arvore* t, tipo_no* a, tipo_no* b)
{
    // A node with itself: nothing moves, and a copy of a field onto itself
    // would overlap.
    if (a == b)
        return;
    larga_dedos(t);
    tipo_elem tmp;
    std::strcpy(tmp.chave, a->elem.chave);
    std::strcpy(tmp.informacao, a->elem.informacao);
    std::strcpy(a->elem.chave, b->elem.chave);
    std::strcpy(a->elem.informacao, b->elem.informacao);
    std::strcpy(b->elem.chave, tmp.chave);
    std::strcpy(b->elem.informacao, tmp.informacao);
}

void Destroi(tipo_arvore* t, tipo_no* n)
{
    if (!t)
        return;
    if (!n) {
        Destroi(t, root(t));
        return;
    }
    // In key order without a stack: a node with a left child turns right
    // over it, and one without is released, its right subtree next.  Nodes
    // laid out in key order, as the loader's balanced tree is, are then
    // released in the order they lie in memory.  Nothing above n is touched.
    const bool raiz = n == root(t);
    tipo_no* cur = n;
    while (cur) {
        if (tipo_no* e = cur->esq) {
            cur->esq = e->dir;
            e->dir = cur;
            cur = e;
        } else {
            tipo_no* d = cur->dir;
            delete cur;
            cur = d;
        }
    }
    if (raiz)
        delete t;
    else
        larga_dedos(t);
}

tipo_no* busca_auxiliar(tipo_arvore* t, const char* chave, tipo_no* n)
{
    if (isEmpty(t))
        return nullptr;
    while (n) {
        int c = compara(elem_(t, n).chave, chave);
        if (c == 0)
            return n;
        n = c > 0 ? leftChild(t, n) : rightChild(t, n);
    }
    return nullptr;
}

tipo_no* busca(tipo_arvore* t, const char* chave)
{
    if (isEmpty(t))
        return nullptr;
    const parada p = onde_para(t, chave);
    return p.c == 0 ? p.no : nullptr;
}

tipo_no* busca_auxiliar_pai(tipo_arvore* t, const char* chave, tipo_no* n, tipo_no* pai)
{
    while (n) {
        int c = compara(elem_(t, n).chave, chave);
        if (c == 0)
            return nullptr;
        pai = n;
        n = c > 0 ? leftChild(t, n) : rightChild(t, n);
    }
    return pai;
}

// A new leaf under lugar, on the side that c tells.
static tipo_no* pendura(tipo_arvore* t, tipo_no* lugar, int c, const tipo_elem& e)
{
    auto* novo = new tipo_no;
    novo->elem = e;
    novo->pai = lugar;
    novo->dir = novo->esq = nullptr;
    (c > 0 ? lugar->esq : lugar->dir) = novo;
    t->tamanho++;
    return novo;
}

tipo_no* Inserir(tipo_arvore* t, tipo_elem e)
{
    if (isEmpty(t)) {
        tipo_no* r = root(t);
        r->elem = e;
        t->tamanho++;
        dedo_pendurado(t, r);
        return r;
    }
    const parada p = onde_para(t, e.chave);
    if (p.c == 0)
        return nullptr;
    tipo_no* novo = pendura(t, p.no, p.c, e);
    dedo_pendurado(t, novo);
    return novo;
}

// Runs lista over a sink on standard output, after what stdio holds for it,
// and writes out the sink before returning.
template <class Lista>
static void na_saida_padrao(Lista&& lista)
{
    // Kept out of the stack, like every buffer of the program.
    static saida padrao;
    std::fflush(stdout);
    abre_saida(padrao, STDOUT_FILENO);
    lista(padrao);
    descarrega(padrao);
}

void visit(tipo_arvore* t, tipo_no* n, saida& s)
{
    escreve_literal(s, LISTAGEM_ANTES);
    escreve(s, elem_(t, n).chave);
    escreve_literal(s, LISTAGEM_ENTRE);
    escreve(s, elem_(t, n).informacao);
    escreve_literal(s, LISTAGEM_DEPOIS);
}

void visit(tipo_arvore* t, tipo_no* n)
{
    na_saida_padrao([t, n](saida& s) { visit(t, n, s); });
}

// In-order without a stack: go to the leftmost node, then from each node to
// its successor, through the right subtree or up the parent links, never
// leaving the subtree of n.
template <class Visita>
static void em_ordem(tipo_no* n, Visita&& visita)
{
    tipo_no* cur = n;
    while (cur->esq)
        cur = cur->esq;
    for (;;) {
        visita(cur);
        if (cur->dir) {
            cur = cur->dir;
            while (cur->esq)
                cur = cur->esq;
            continue;
        }
        while (cur != n && cur->pai->dir == cur)
            cur = cur->pai;
        if (cur == n)
            return;
        cur = cur->pai;
    }
}

void InOrder(tipo_arvore* t, tipo_no* n, saida& s)
{
    if (!n || isEmpty(t))
        return;
    em_ordem(n, [t, &s](tipo_no* x) { visit(t, x, s); });
}

void InOrder(tipo_arvore* t, tipo_no* n)
{
    // One sink for the whole walk, so that the listing goes out in big
    // writes, not one per entry.
    na_saida_padrao([t, n](saida& s) { InOrder(t, n, s); });
}

void PercorreArvore(tipo_arvore* t, void (*visita)(const tipo_elem&, void*), void* dados)
{
    if (isEmpty(t))
        return;
    em_ordem(root(t), [visita, dados](tipo_no* x) { visita(x->elem, dados); });
}

void ImprimeArvore(tipo_arvore* t, saida& s)
{
    InOrder(t, root(t), s);
}

void ImprimeArvore(tipo_arvore* t)
{
    InOrder(t, root(t));
}

tipo_no* entipo_elemre_substituto(tipo_arvore* t, tipo_no* n)
{
    tipo_no* cur = rightChild(t, n);
    while (cur->esq)
        cur = leftChild(t, cur);
    return cur;
}

std::unique_ptr<tipo_elem> Remover(tipo_arvore* t, const char* chave)
{
    tipo_no* achado = busca(t, chave);
    if (!achado)
        return nullptr;
    // The copy is taken before any element moves.
    auto copia = std::make_unique<tipo_elem>(elem_(t, achado));

    if (size(t) == 1) {
        // Last element: the root node stays, its element left as stale data.
        t->tamanho = 0;
        larga_dedos(t);
        return copia;
    }

    // With two children the successor's element moves up and its node goes;
    // fingers on or bounded by the found node stay right, as they name nodes.
    tipo_no* sai = achado;
    if (achado->dir && achado->esq) {
        sai = entipo_elemre_substituto(t, achado);
        achado->elem = sai->elem;
    }

    // Unlink: sai has at most one child, which takes its place.
    tipo_no* filho = sai->esq ? sai->esq : sai->dir;
    dedos_antes_de_soltar(t, sai, filho);
    tipo_no* pai = sai->pai;
    if (filho)
        filho->pai = pai;
    if (rightChild(t, pai) == sai)
        pai->dir = filho;
    else if (leftChild(t, pai) == sai)
        pai->esq = filho;
    else
        // Root with one child: the child is the new root.
        t->raiz = filho;
    delete sai;
    t->tamanho--;
    return copia;
}
