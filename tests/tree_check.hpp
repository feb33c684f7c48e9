// Checks every structural promise of a tree; shared by the unit tests and the
// fuzzer.  Walks without recursion, so a chain of a million nodes is fine.
#pragma once

#include <cstring>
#include <string>

#include "tree/tree.hpp"

// The bounds of a node's subtree as the walk from the root sees them: the
// nearest ancestors where that walk turned right and turned left.
inline tipo_degrau limites_reais(const tipo_no* n)
{
    tipo_degrau d{const_cast<tipo_no*>(n), nullptr, nullptr};
    for (const tipo_no* x = n; x->pai && !(d.piso && d.teto); x = x->pai) {
        tipo_no*& lado = x->pai->dir == x ? d.piso : d.teto;
        if (!lado)
            lado = x->pai;
    }
    return d;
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
        if (d.altura == 1 && topo.piso == topo.no && topo.teto == topo.no)
            continue;
        tipo_degrau real = limites_reais(topo.no);
        for (int k = 0; k < d.altura; ++k) {
            const tipo_degrau& g = degrau(d, k);
            const std::string onde = qual + " step " + std::to_string(k);
            if (k > 0) {
                const tipo_no* acima = degrau(d, k - 1).no;
                if (!g.no)
                    return onde + " names no node";
                if (g.no == acima->dir)
                    real = tipo_degrau{g.no, const_cast<tipo_no*>(acima), real.teto};
                else if (g.no == acima->esq)
                    real = tipo_degrau{g.no, real.piso, const_cast<tipo_no*>(acima)};
                else
                    return onde + " is not a child of the step before";
            }
            if (g.piso != real.piso)
                return onde + " on " + g.no->elem.chave + " has the wrong lower bound";
            if (g.teto != real.teto)
                return onde + " on " + g.no->elem.chave + " has the wrong upper bound";
        }
    }
    return "";
}
