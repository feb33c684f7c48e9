// The tree's fingers: where its walks went lately, so that a walk for a key
// near one of them starts there rather than at the root.
//
// A finger is a path: steps from a node down to a node, each step the child
// of the one before it, each with the bounds of its node's subtree, that is
// the nearest ancestors where the walk from the root to it turned right
// (piso) and turned left (teto), null where it never turned that way.  A key
// strictly between the keys of a step's piso and teto lies in the subtree of
// its node, so a walk for it may start there and still reach what the walk
// from the root reaches.  The last step is where the finger is; the steps
// above it are its climb: when the last step's bounds miss a key, the
// deepest step whose bounds hold it is as far up as the walk must go.
//
// Invariant: every step of a used finger names a node of the tree with its
// exact bounds, and each step is a child of the one before it; or the finger
// has a single step whose piso and teto name its own node, and serves that
// node's key alone.  nivel, the top step's depth below the root, is exact
// but for removals above the path, after which it errs low; it only weighs
// what a climb saves.
//
// Repair rules, for what changes the tree under the fingers:
// - a new leaf joins the path of the finger whose last step it hangs under;
// - a node spliced out by a removal (it has at most one child) leaves every
//   path it is on, its child taking its place with its bounds, and steps
//   below it that it bounded take its own bound on that side; a finger whose
//   top step it bounds from above the path is dropped, as its bound there is
//   not known;
// - an element moved into a node leaves every finger right, as fingers name
//   nodes and read keys through them;
// - swap, a Replace of another key, a Destroi of a subtree and removals
//   while the fingers are off drop every finger.
//
// Policy: one rule, em_uso, tells whether the fingers are tried.  A search
// that tries them looks at each finger's last step (its key, its bounds, or
// the key of a bound, whose own bounds a short climb of parent links finds
// when it lies above the path), then at the paths, and starts at the
// deepest step that holds the key.  A climb pays if it skips more levels
// than the steps it looked at; a short one that pays moves its finger (the
// forms of a family, held a few steps up), any other starts a finger of its
// own and leaves the old one in place (woven runs, the capitals of a word
// list), as a walk from the root does when nothing holds the key.  A walk
// from the root and a climb that does not pay are losses.  Past PERDAS_MAX
// losses in a row the fingers are off: only the first finger's last step is
// looked at and walks from the root leave no path, except in one search in
// AMOSTRA, which tries them all and so sees order coming back.
#pragma once

#include <cstdint>

struct tipo_no;
struct tipo_arvore;

// One step of a finger's path: a node and the bounds of its subtree.
struct tipo_degrau {
    tipo_no* no;
    tipo_no* piso;
    tipo_no* teto;
};

// Enough fingers for eight ascending runs of keys woven together.
inline constexpr int DEDOS = 8;
// Steps a path keeps: a family of forms under its root and the climb to it.
inline constexpr int DEGRAUS = 64;
// Losses in a row past which the fingers are off.
inline constexpr std::uint32_t PERDAS_MAX = DEDOS;
// While they are off, one search in this many tries them.
inline constexpr std::uint32_t AMOSTRA = 64;
// A short climb: steps up a path that move its finger, and parent links
// climbed at most to find the bounds of a bound above a path.
inline constexpr std::uint32_t SUBIDA_MAX = 32;

// The path is a ring: step i (0 the top) is degraus[(topo + i) % DEGRAUS],
// so that a long walk drops steps off the top without moving the others.
struct tipo_dedo {
    std::int32_t altura;  // steps in use; 0 for an unused finger
    std::int32_t nivel;   // depth of the top step below the root
    std::uint32_t topo;
    tipo_degrau degraus[DEGRAUS];
};
static_assert((DEGRAUS & (DEGRAUS - 1)) == 0, "the ring's index wraps by a mask");

// Step i of the path, 0 the top.
inline tipo_degrau& degrau(tipo_dedo& d, int i)
{
    return d.degraus[(d.topo + static_cast<std::uint32_t>(i)) & (DEGRAUS - 1)];
}
inline const tipo_degrau& degrau(const tipo_dedo& d, int i)
{
    return d.degraus[(d.topo + static_cast<std::uint32_t>(i)) & (DEGRAUS - 1)];
}

struct tipo_dedos {
    std::uint32_t perdas;       // searches in a row that fingers did not pay for
    std::uint8_t ordem[DEDOS];  // indices into dedo, the most recently useful first
    tipo_dedo dedo[DEDOS];
};

// Where a walk for a key ended: the node holding it (c == 0), or the node it
// belongs under (c above zero: as its left child).
struct parada {
    tipo_no* no;
    int c;
};

// Drops every finger and starts counting losses afresh.
void larga_dedos(tipo_arvore* t);
// The walk for a key from a finger or, while fingers are tried, from the root
// with bounds; false when the caller should walk from the root plainly.
// Either way the first finger is then where this walk ended.
bool pelos_dedos(tipo_arvore* t, const char* chave, parada& p);
// After a plain walk found or stored n: the first finger serves n's key alone.
void dedo_so_proprio(tipo_arvore* t, tipo_no* n);
// After pelos_dedos led to novo's parent: novo joins the first finger's path.
void dedo_pendurado(tipo_arvore* t, tipo_no* novo);
// Before sai, which has at most one child, is spliced out of the tree.
void dedos_antes_de_soltar(tipo_arvore* t, tipo_no* sai, tipo_no* filho);
