// Checks every structural promise of a tree; shared by the unit tests and the
// fuzzer.  Walks without recursion, so a chain of a million nodes is fine.
#pragma once

#include <cstring>
#include <string>

#include "tree/tree.hpp"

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
        if (t->ultimo)
            return "an empty tree remembers a last node";
        if (t->raiz->esq || t->raiz->dir)
            return "an empty tree's root node has children";
        if (t->menor != t->raiz || t->maior != t->raiz)
            return "an empty tree's ends do not name the root node";
        return "";
    }
    // In-order walk through the parent links, which checks them on the way.
    std::int64_t contados = 0;
    const tipo_no* anterior = nullptr;
    const tipo_no* primeiro = nullptr;
    const tipo_no* cur = t->raiz;
    while (cur->esq) {
        if (cur->esq->pai != cur)
            return std::string("bad parent link below ") + cur->elem.chave;
        cur = cur->esq;
    }
    primeiro = cur;
    bool viu_ultimo = t->ultimo == nullptr;
    while (cur) {
        viu_ultimo = viu_ultimo || cur == t->ultimo;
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
    if (!viu_ultimo)
        return "ultimo names a node outside the tree";
    if (t->menor != primeiro)
        return "menor does not name the lowest key";
    if (t->maior != anterior)
        return "maior does not name the highest key";
    return "";
}
