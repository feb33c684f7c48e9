// Checks every structural promise of a tree; shared by the unit tests and the
// fuzzer.  Walks without recursion, so a chain of a million nodes is fine.
#pragma once

#include <cstring>
#include <string>

#include "tree/tree.hpp"

// The bounds of a node's subtree as the walk from the root sees them: the
// nearest ancestors where that walk turned right and turned left.
inline tipo_dedo limites_reais(const tipo_no* n)
{
    tipo_dedo d{const_cast<tipo_no*>(n), nullptr, nullptr};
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
    if (t->tamanho == 0) {
        for (const tipo_dedo& d : t->dedos)
            if (d.no || d.piso || d.teto)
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
            visto[i] = visto[i] || cur == t->dedos[i].no;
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
    // Every finger names a node of the tree and that node's exact bounds.
    for (int i = 0; i < DEDOS; ++i) {
        const tipo_dedo& d = t->dedos[i];
        const std::string qual = "finger " + std::to_string(i);
        if (!d.no) {
            if (d.piso || d.teto)
                return qual + " is unused but keeps bounds";
            continue;
        }
        if (!visto[i])
            return qual + " names a node outside the tree";
        if (d.piso == d.no && d.teto == d.no)
            continue;  // it serves its own key alone
        const tipo_dedo real = limites_reais(d.no);
        if (d.piso != real.piso)
            return qual + " on " + d.no->elem.chave + " has the wrong lower bound";
        if (d.teto != real.teto)
            return qual + " on " + d.no->elem.chave + " has the wrong upper bound";
    }
    return "";
}
