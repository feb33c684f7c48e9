#include "tree/tree.hpp"

#include <bit>
#include <cstddef>
#include <cstring>
#include <unistd.h>

#include "io/io.hpp"

// Byte-wise key order: above zero when a sorts after b.  Keys mostly differ
// in their first bytes, where a plain loop beats a call to strcmp.
static inline int compara(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    return *x - *y;
}

static void larga_dedos(tipo_arvore* t)
{
    for (tipo_dedo& d : t->dedos)
        d = tipo_dedo{nullptr, nullptr, nullptr};
    t->sem_dedo = 0;
}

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
    // Post-order without a stack: descend to a leaf, release it, and climb
    // to its parent, cutting the released child off so the parent becomes a
    // leaf in turn.  The walk never climbs above n.
    const bool raiz = n == root(t);
    tipo_no* alvo = n;
    tipo_no* cur = n;
    for (;;) {
        if (cur->esq) {
            cur = cur->esq;
        } else if (cur->dir) {
            cur = cur->dir;
        } else {
            tipo_no* p = cur->pai;
            delete cur;
            if (cur == alvo)
                break;
            if (p->esq == cur)
                p->esq = nullptr;
            else
                p->dir = nullptr;
            cur = p;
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

// Where a walk for a key ended: the node holding it (c == 0), or the node it
// belongs under (c above zero: as its left child), with that node's bounds.
struct parada {
    tipo_dedo d;
    int c;
};

// Walks down from d.no, whose key compares as c with the sought one, keeping
// the bounds of the current node as a walk from the root would.
static inline parada desce(tipo_dedo d, const char* chave, int c)
{
    while (c != 0) {
        tipo_no* prox = c > 0 ? d.no->esq : d.no->dir;
        if (!prox)
            break;
        (c > 0 ? d.teto : d.piso) = d.no;
        d.no = prox;
        c = compara(d.no->elem.chave, chave);
    }
    return parada{d, c};
}

// Moves finger i to the front, the others keeping their order behind it.
static void na_frente(tipo_arvore* t, int i, const tipo_dedo& d)
{
    for (; i > 0; --i)
        t->dedos[i] = t->dedos[i - 1];
    t->dedos[0] = d;
}

// Past this many searches that no finger served, only the first finger is
// tried, and only one walk from the root in DEDOS_AMOSTRA keeps the bounds.
static constexpr std::uint32_t SEM_DEDO_MAX = DEDOS;

// Finds the nearest ancestor of x that holds x in its right subtree (or its
// left one), null above the root; false if that climbs too far to be worth
// it, which only costs a finger.
static bool ancestral(tipo_no* x, bool direita, tipo_no*& a)
{
    for (int passos = 0; passos < 32; ++passos) {
        tipo_no* p = x->pai;
        if (!p || (direita ? p->dir : p->esq) == x) {
            a = p;
            return true;
        }
        x = p;
    }
    return false;
}

// A finger on d's bound below the finger's key (abaixo) or above it.  Its
// bound on the same side is a short climb away; the other is d's own when
// d.no hangs right under it, else a climb too.  A climb too long leaves a
// finger for its own key alone.
static tipo_dedo dedo_no_limite(const tipo_dedo& d, bool abaixo)
{
    tipo_no* y = abaixo ? d.piso : d.teto;
    tipo_dedo n{y, nullptr, nullptr};
    tipo_no*& mesmo = abaixo ? n.piso : n.teto;
    tipo_no*& outro = abaixo ? n.teto : n.piso;
    bool ok = ancestral(y, abaixo, mesmo);
    if (ok && d.no->pai == y)
        outro = abaixo ? d.teto : d.piso;
    else if (ok)
        ok = ancestral(y, !abaixo, outro);
    if (!ok)
        n.piso = n.teto = y;
    return n;
}

// The walk from the first finger whose bounds hold the key, or the bound
// itself when the key is a bound's own (the next or previous key of a
// finger with no subtree on that side); false if no finger serves.  Finding
// the first finger's own key again is no sign of order, so it leaves the
// count of searches without a finger alone.
static bool pelo_dedo(tipo_arvore* t, const char* chave, parada& p)
{
    const int tentados = t->sem_dedo < SEM_DEDO_MAX ? DEDOS : 1;
    for (int i = 0; i < tentados; ++i) {
        const tipo_dedo& d = t->dedos[i];
        if (!d.no)
            continue;
        int c = compara(d.no->elem.chave, chave);
        if (c == 0 && i == 0) {
            p = parada{d, 0};
            return true;
        }
        // Below the finger's key only the lower bound can fail, above it only
        // the upper one; a finger bounded by itself serves its own key alone.
        if (c != 0) {
            if (d.piso == d.no)
                continue;
            tipo_no* limite = c > 0 ? d.piso : d.teto;
            int cl = limite ? compara(limite->elem.chave, chave) : 0;
            if (limite && cl == 0)
                p = parada{dedo_no_limite(d, c > 0), 0};
            else if (!limite || (cl > 0) != (c > 0))
                p = desce(d, chave, c);
            else
                continue;
        } else {
            p = parada{d, 0};
        }
        na_frente(t, i, p.d);
        t->sem_dedo = 0;
        return true;
    }
    t->sem_dedo++;
    return false;
}

// Whether a walk from the root should keep the bounds for a finger: always
// while fingers serve, then once in a while, so that order coming back is
// seen.
static bool com_limites(const tipo_arvore* t)
{
    return t->sem_dedo <= SEM_DEDO_MAX || t->sem_dedo % DEDOS_AMOSTRA == 0;
}

// The walk from the root with bounds; its end becomes the first finger,
// pushing the others back while fingers serve, else replacing the first.
static parada da_raiz(tipo_arvore* t, const char* chave)
{
    tipo_no* r = root(t);
    parada p = desce(tipo_dedo{r, nullptr, nullptr}, chave, compara(r->elem.chave, chave));
    int livre = 0;
    if (t->sem_dedo <= SEM_DEDO_MAX) {
        livre = DEDOS - 1;
        for (int i = 0; i < DEDOS - 1; ++i)
            if (!t->dedos[i].no) {
                livre = i;
                break;
            }
    }
    na_frente(t, livre, p.d);
    return p;
}

// The walk for a key that leaves a finger, from a finger or from the root;
// false when the caller should walk plainly instead.
static bool com_dedo(tipo_arvore* t, const char* chave, parada& p)
{
    if (pelo_dedo(t, chave, p))
        return true;
    if (!com_limites(t))
        return false;
    p = da_raiz(t, chave);
    return true;
}

tipo_no* busca(tipo_arvore* t, const char* chave)
{
    if (isEmpty(t))
        return nullptr;
    parada p;
    if (com_dedo(t, chave, p))
        return p.c == 0 ? p.d.no : nullptr;
    // A plain walk; what it finds serves its own key again.
    tipo_no* n = busca_auxiliar(t, chave, root(t));
    if (n)
        t->dedos[0] = tipo_dedo{n, n, n};
    return n;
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
        t->dedos[0] = tipo_dedo{r, nullptr, nullptr};
        return r;
    }
    parada p;
    if (com_dedo(t, e.chave, p)) {
        if (p.c == 0)
            return nullptr;
        // The finger that led here moves onto the new leaf, whose bounds are
        // its parent and the parent's bound on the other side.
        tipo_no* novo = pendura(t, p.d.no, p.c, e);
        t->dedos[0] =
            p.c > 0 ? tipo_dedo{novo, p.d.piso, p.d.no} : tipo_dedo{novo, p.d.no, p.d.teto};
        return novo;
    }
    tipo_no* lugar = busca_auxiliar_pai(t, e.chave, root(t), nullptr);
    if (!lugar)
        return nullptr;
    tipo_no* novo = pendura(t, lugar, compara(lugar->elem.chave, e.chave), e);
    t->dedos[0] = tipo_dedo{novo, novo, novo};
    return novo;
}

void visit(tipo_arvore* t, tipo_no* n)
{
    saida_da_listagem fora_do_dialogo;
    saida& s = *saida_corrente;
    escreve_literal(s, "\n ");
    escreve(s, elem_(t, n).chave);
    escreve_literal(s, " (");
    escreve(s, elem_(t, n).informacao);
    escreve_literal(s, ") \n ");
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

void InOrder(tipo_arvore* t, tipo_no* n)
{
    if (!n || isEmpty(t))
        return;
    // One sink for the whole walk, so that outside a dialogue the listing
    // goes out in big writes, not one per entry.
    saida_da_listagem fora_do_dialogo;
    em_ordem(n, [t](tipo_no* x) { visit(t, x); });
}

void PercorreArvore(tipo_arvore* t, void (*visita)(const tipo_elem&, void*), void* dados)
{
    if (isEmpty(t))
        return;
    em_ordem(root(t), [visita, dados](tipo_no* x) { visita(x->elem, dados); });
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

// Repairs the fingers before sai, which has at most one child, is spliced
// out.  A finger on sai moves to the child that takes its place, with the
// same bounds, or else to the parent, which keeps the bound on sai's side of
// it and looks the other one up.  A finger bounded by sai lies in the child's
// subtree and takes sai's own bound on that side.
static void repara_dedos(tipo_arvore* t, tipo_no* sai, tipo_no* filho)
{
    tipo_no* pai = sai->pai;
    for (tipo_dedo& d : t->dedos) {
        bool ok = true;
        if (d.no == sai && d.piso == sai) {
            ok = false;  // it served sai's own key alone
        } else if (d.no == sai) {
            if (filho)
                d.no = filho;
            else if (pai->dir == sai)
                ok = ancestral(d.no = pai, true, d.piso);
            else
                ok = ancestral(d.no = pai, false, d.teto);
        } else if (d.piso == sai) {
            ok = ancestral(sai, true, d.piso);
        } else if (d.teto == sai) {
            ok = ancestral(sai, false, d.teto);
        }
        if (!ok)
            d = tipo_dedo{nullptr, nullptr, nullptr};
    }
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
    // fingers on or bounded by the found node stay right, since they name
    // nodes and read their keys.
    tipo_no* sai = achado;
    if (achado->dir && achado->esq) {
        sai = entipo_elemre_substituto(t, achado);
        achado->elem = sai->elem;
    }

    // Unlink: sai has at most one child, which takes its place.
    tipo_no* filho = sai->esq ? sai->esq : sai->dir;
    repara_dedos(t, sai, filho);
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
