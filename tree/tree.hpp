// An unbalanced binary search tree of words, ordered by byte-wise key order.
//
// The tree owns its nodes and each node holds its element by value.  A root
// node exists from Definir_arvore to Destroi, even while the tree is empty:
// emptiness is told by tamanho alone, and the root node of an empty tree may
// still hold the stale element of the last key removed.
//
// No walk recurses: every operation runs in constant stack space, so a tree
// of a million keys inserted in order (a chain of right children) is fine.
// busca, Inserir and Remover start their walks near where recent walks went
// (tree/dedos.hpp), so keys in ascending, descending or zigzag order, woven
// runs and a word list in a dictionary's order each take a few steps.
//
// Memory comes from plain new; what happens when it runs out is decided by
// the program's new-handler, never here.
#pragma once

#include <cstdint>
#include <memory>

#include "tree/dedos_registro.hpp"

// Longest word a field holds; each field keeps one byte more for the NUL.
inline constexpr int PALAVRA_MAX = 29;

struct tipo_elem {
    char informacao[PALAVRA_MAX + 1];
    char chave[PALAVRA_MAX + 1];
};

struct tipo_no {
    tipo_elem elem;
    tipo_no* dir;  // keys above this node's
    tipo_no* esq;  // keys below this node's
    tipo_no* pai;  // null for the root node
};

struct tipo_arvore {
    tipo_no* raiz;  // never null while the tree exists
    std::int32_t tamanho;
    tipo_dedos dedos;  // opaque (tree/dedos_registro.hpp)
};

// Where a walk for a key stopped: the node holding it (c == 0), or the node
// it belongs under, c being how that node's key compares with it (above
// zero: as its left child).
struct parada {
    tipo_no* no;
    int c;
};

// Returns a new empty tree with its root node; the caller releases it with
// Destroi(tree, nullptr).
tipo_arvore* Definir_arvore();

// Returns the number of elements stored.
int size(tipo_arvore* t);
// Returns 1 if the tree holds no element, else 0.
int isEmpty(tipo_arvore* t);
// Returns the root node, which is never null.
tipo_no* root(tipo_arvore* t);
// Returns the parent of a node, or null for the tree's root node.
tipo_no* parent(tipo_arvore* t, tipo_no* n);
// Returns the left child of a node, or null if it has none or n is null.
tipo_no* leftChild(tipo_arvore* t, tipo_no* n);
// Returns the right child of a node, or null if it has none or n is null.
tipo_no* rightChild(tipo_arvore* t, tipo_no* n);
// Returns the other child of the node's parent, or null if there is none.
tipo_no* sibling(tipo_arvore* t, tipo_no* n);
// Returns 1 if the node has no child, else 0.
int isExternal(tipo_arvore* t, tipo_no* n);
// Returns 1 if the node has at least one child, else 0.
int isInternal(tipo_arvore* t, tipo_no* n);
// Returns 1 if the node has no parent, else 0.
int isRoot(tipo_arvore* t, tipo_no* n);
// Returns the node's element in place; writing through it changes the node.
tipo_elem& elem_(tipo_arvore* t, tipo_no* n);
// Stores a copy of e in the node and returns the element it held before; the
// caller must keep the key order intact.
tipo_elem Replace(tipo_arvore* t, tipo_no* n, tipo_elem e);
// Exchanges the keys and informations of two nodes without restoring order;
// a node swapped with itself is left as it is.
void swap(tipo_arvore* t, tipo_no* a, tipo_no* b);
// With a null node, releases every node and then the tree record (a null tree
// is ignored); with a node, releases that node's subtree without unlinking it.
void Destroi(tipo_arvore* t, tipo_no* n);

// Returns the node holding the key, or null if it is absent.
tipo_no* busca(tipo_arvore* t, const char* chave);
// Returns the node holding the key within the subtree of n, or null if it is
// absent, n is null or the tree is empty.
tipo_no* busca_auxiliar(tipo_arvore* t, const char* chave, tipo_no* n);
// Returns the node under which the key belongs in the subtree of n (pai if n
// is null), or null if the key is already present; only for a non-empty tree.
tipo_no* busca_auxiliar_pai(tipo_arvore* t, const char* chave, tipo_no* n, tipo_no* pai);
// Stores a copy of e and returns its node, or returns null and changes nothing
// if its chave is already present; the first element goes into the root node,
// and every other where the walk from the root would put it.
tipo_no* Inserir(tipo_arvore* t, tipo_elem e);

// An output of io/io.hpp, which a listing may be given to append to.
struct saida;

// The listing writes each element as "\n chave (informacao) \n ": these
// three texts around the key and the information.
inline constexpr char LISTAGEM_ANTES[] = "\n ";
inline constexpr char LISTAGEM_ENTRE[] = " (";
inline constexpr char LISTAGEM_DEPOIS[] = ") \n ";

// Writes every element to standard output in ascending key order, after what
// stdio holds for it, and written out there by the time the call returns; an
// empty tree writes nothing.
void ImprimeArvore(tipo_arvore* t);
// Appends the same listing to s, which the caller writes out.
void ImprimeArvore(tipo_arvore* t, saida& s);
// Writes the elements of the subtree of n (none if n is null) in key order,
// to standard output as ImprimeArvore does.
void InOrder(tipo_arvore* t, tipo_no* n);
// Appends the same to s.
void InOrder(tipo_arvore* t, tipo_no* n, saida& s);
// Writes the element of one node, to standard output as ImprimeArvore does.
void visit(tipo_arvore* t, tipo_no* n);
// Appends the same to s.
void visit(tipo_arvore* t, tipo_no* n, saida& s);
// Calls visita(element, dados) once for every element, in ascending key
// order, and for none on an empty tree; the tree must not change meanwhile.
void PercorreArvore(tipo_arvore* t, void (*visita)(const tipo_elem&, void*), void* dados);

// Removes the key and returns a copy of its element, owned by the caller, or
// returns null and changes nothing if the key is absent.  A node with two
// children takes its in-order successor's element, and the successor's node
// goes instead.  The root node stays when the last element goes.  When the
// root holds the key and has one child, that child becomes the new root and
// the old root node is released.
std::unique_ptr<tipo_elem> Remover(tipo_arvore* t, const char* chave);
// Returns the leftmost node of the right subtree of n, whose dir is not null.
tipo_no* entipo_elemre_substituto(tipo_arvore* t, tipo_no* n);

// Rebuilding the shape (tree/equilibra.cpp).
//
// Relinks the tree's own nodes, in linear time and without a walk from the
// root, into the shape that inserting its keys median first into an empty
// tree gives: the lower median of the keys in byte order first, then the
// same for the keys below it and for those above it, each range the same
// way down, so that n keys stand at most ceil(log2(n+1)) levels deep.  No
// node is allocated or released and every element stays in its node, though
// the root node may be another one; memory beside the tree is a few dozen
// words whatever its size, and the fingers are dropped.  An empty tree and a
// tree of one key are left as they are.
void EquilibraArvore(tipo_arvore* t);
// Fills an empty tree with n elements, in linear time and without a walk:
// proximo(e, dados) writes each into e, called n times, the keys strictly
// ascending (the caller's to keep so, as a repeat or a key out of order
// breaks the tree's order), and the tree takes the shape EquilibraArvore
// gives.  The root node holds one of them and every other gets a node of its
// own from new; the fingers are dropped.  A tree that is not empty, or n of
// 0 or less, is left as it is.
void ConstroiArvore(tipo_arvore* t, std::int32_t n, void (*proximo)(tipo_elem& e, void* dados),
                    void* dados);
