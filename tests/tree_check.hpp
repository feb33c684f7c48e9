// Checks every structural promise of a tree; shared by the unit tests and the
// fuzzer.  Walks without recursion, so a chain of a million nodes is fine.
// It is the one place outside tree/dedos.* that reads the fingers' record:
// the tests see the fingers only through the helpers at its end.
#pragma once

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "tree/tree.hpp"

// The bounds of a node's subtree as the walk from the root sees them: the
// nearest ancestors where that walk turned right and turned left.
inline tipo_degrau limites_reais(const tipo_no* n)
{
    tipo_degrau d{const_cast<tipo_no*>(n), {nullptr, nullptr}};
    for (const tipo_no* x = n; x->pai && !(d.limite[ABAIXO] && d.limite[ACIMA]); x = x->pai) {
        tipo_no*& lado = d.limite[x->pai->dir == x ? ABAIXO : ACIMA];
        if (!lado)
            lado = x->pai;
    }
    return d;
}

// Links up from a node to the root.
inline std::int64_t profundidade(const tipo_no* n)
{
    std::int64_t p = 0;
    for (; n->pai; n = n->pai)
        ++p;
    return p;
}

// Returns an empty string if the tree is sound, else what is wrong with it.
inline std::string verifica_arvore(tipo_arvore* t)
{
    if (!t->raiz)
        return "raiz is null";
    if (t->raiz->pai)
        return "the root node has a parent";
    if (t->tamanho < 0)
        return "tamanho is negative";
    const tipo_dedos& s = t->dedos;
    bool na_ordem[DEDOS] = {};
    for (std::uint8_t i : s.ordem) {
        if (i >= DEDOS || na_ordem[i])
            return "the order of the fingers is not one of each";
        na_ordem[i] = true;
    }
    if (t->tamanho == 0) {
        for (const tipo_dedo& d : s.dedo)
            if (d.altura != 0)
                return "an empty tree keeps a finger";
        if (s.perdas != 0)
            return "an empty tree keeps a count of losses";
        if (t->raiz->esq || t->raiz->dir)
            return "an empty tree's root node has children";
        return "";
    }
    // In-order walk through the parent links, which checks them on the way.
    std::int64_t contados = 0;
    const tipo_no* anterior = nullptr;
    const tipo_no* cur = t->raiz;
    while (cur->esq) {
        if (cur->esq->pai != cur)
            return std::string("bad parent link below ") + cur->elem.chave;
        cur = cur->esq;
    }
    bool visto[DEDOS] = {};
    while (cur) {
        for (int i = 0; i < DEDOS; ++i)
            visto[i] = visto[i] || (s.dedo[i].altura > 0 && cur == degrau(s.dedo[i], 0).no);
        if (std::strlen(cur->elem.chave) > PALAVRA_MAX ||
            std::strlen(cur->elem.informacao) > PALAVRA_MAX)
            return "a field is not terminated within its width";
        if (anterior && std::strcmp(anterior->elem.chave, cur->elem.chave) >= 0)
            return std::string("keys out of order at ") + cur->elem.chave;
        if (++contados > t->tamanho)
            return "more nodes than tamanho";
        anterior = cur;
        if (cur->dir) {
            if (cur->dir->pai != cur)
                return std::string("bad parent link below ") + cur->elem.chave;
            cur = cur->dir;
            while (cur->esq) {
                if (cur->esq->pai != cur)
                    return std::string("bad parent link below ") + cur->elem.chave;
                cur = cur->esq;
            }
        } else {
            while (cur->pai && cur->pai->dir == cur)
                cur = cur->pai;
            if (cur->pai && cur->pai->esq != cur)
                return "a node is neither child of its parent";
            cur = cur->pai;
        }
    }
    if (contados != t->tamanho)
        return "fewer nodes than tamanho";
    // Every finger is a path from a node of the tree, each step a child of
    // the one before, each with its node's exact bounds; or a single step
    // that serves its own key alone.
    for (int i = 0; i < DEDOS; ++i) {
        const tipo_dedo& d = s.dedo[i];
        const std::string qual = "finger " + std::to_string(i);
        if (d.altura < 0 || d.altura > DEGRAUS)
            return qual + " has a path of " + std::to_string(d.altura) + " steps";
        if (d.altura == 0)
            continue;
        if (!visto[i])
            return qual + " starts at a node outside the tree";
        const tipo_degrau& topo = degrau(d, 0);
        if (so_a_propria(topo)) {
            if (d.altura != 1 || topo.limite[ACIMA] != topo.no)
                return qual + " serves its own key alone but is not a single step on it";
            if (d.nivel != 0)
                return qual + " serves its own key alone with nivel " + std::to_string(d.nivel);
            continue;
        }
        if (d.nivel < 0 || d.nivel > profundidade(topo.no))
            return qual + " has nivel " + std::to_string(d.nivel) + " for a top step " +
                   std::to_string(profundidade(topo.no)) + " deep";
        tipo_degrau real = limites_reais(topo.no);
        for (int k = 0; k < d.altura; ++k) {
            const tipo_degrau& g = degrau(d, k);
            const std::string onde = qual + " step " + std::to_string(k);
            if (k > 0) {
                const tipo_no* acima = degrau(d, k - 1).no;
                if (!g.no)
                    return onde + " names no node";
                if (g.no == acima->dir)
                    real = tipo_degrau{g.no, {const_cast<tipo_no*>(acima), real.limite[ACIMA]}};
                else if (g.no == acima->esq)
                    real = tipo_degrau{g.no, {real.limite[ABAIXO], const_cast<tipo_no*>(acima)}};
                else
                    return onde + " is not a child of the step before";
            }
            if (g.limite[ABAIXO] != real.limite[ABAIXO])
                return onde + " on " + g.no->elem.chave + " has the wrong lower bound";
            if (g.limite[ACIMA] != real.limite[ACIMA])
                return onde + " on " + g.no->elem.chave + " has the wrong upper bound";
        }
    }
    return "";
}

// What the tests see of the fingers.

// The fingers in use.
inline int dedos_em_uso(const tipo_arvore* t)
{
    return static_cast<int>(std::count_if(std::begin(t->dedos.dedo), std::end(t->dedos.dedo),
                                          [](const tipo_dedo& d) { return d.altura > 0; }));
}

// Which finger is first in the order of use, as an identity that stays with
// a finger while the order changes.
inline int qual_primeiro(const tipo_arvore* t)
{
    return t->dedos.ordem[0];
}

// Where the first finger is: the last step of its path.
inline tipo_no* no_do_primeiro(const tipo_arvore* t)
{
    const tipo_dedo& d = t->dedos.dedo[t->dedos.ordem[0]];
    return d.altura > 0 ? degrau(d, d.altura - 1).no : nullptr;
}

// The first finger's path: its steps, and the node and lower bound of its
// top step.
inline int altura_do_primeiro(const tipo_arvore* t)
{
    return t->dedos.dedo[t->dedos.ordem[0]].altura;
}
inline const tipo_degrau& topo_do_primeiro(const tipo_arvore* t)
{
    return degrau(t->dedos.dedo[t->dedos.ordem[0]], 0);
}

// Searches in a row that the fingers did not pay for.
inline std::uint32_t perdas_dos_dedos(const tipo_arvore* t)
{
    return t->dedos.perdas;
}

// How many steps down the walk for a key takes from the nearest step of a
// finger that serves it (its bounds hold the key, or the key is its own), or
// -1 if none serves it.
inline int passos_do_dedo(const tipo_arvore* t, const char* chave)
{
    int melhor = -1;
    for (const tipo_dedo& d : t->dedos.dedo) {
        for (int i = 0; i < d.altura; ++i) {
            const tipo_degrau& g = degrau(d, i);
            int passos = 0;
            if (std::strcmp(g.no->elem.chave, chave) != 0) {
                if (so_a_propria(g))
                    continue;
                const tipo_no* piso = g.limite[ABAIXO];
                const tipo_no* teto = g.limite[ACIMA];
                if (piso && std::strcmp(piso->elem.chave, chave) >= 0)
                    continue;
                if (teto && std::strcmp(teto->elem.chave, chave) <= 0)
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
