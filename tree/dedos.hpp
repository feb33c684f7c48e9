// The tree's fingers: where its walks went lately, so that a walk for a key
// near one of them starts there rather than at the root.  The design, what
// was tried and why it lost: doc/dedos.md.  Only the tree's sources include
// this header, and the tests of its promises; its record
// (tree/dedos_registro.hpp) is opaque to every other file.
//
// A finger is a path: steps from a node down to a node, each step the child
// of the one before it, each with the bounds of its node's subtree, that is
// the nearest ancestors where the walk from the root to it turned right
// (its piso, the bound below) and turned left (its teto, the bound above),
// null where it never turned that way.  A key strictly between a step's
// bounds lies in the subtree of its node, so a walk for it may start there
// and still reach what the walk from the root reaches.  The last step is
// where the finger is; the steps above it are its climb.
//
// Invariant:
// - every step of a used finger names a node of the tree with its exact
//   bounds, and each step is a child of the one before it; nivel, the top
//   step's depth below the root, is exact but for removals above the path,
//   after which it errs low (it only weighs what a climb saves);
// - or the finger has a single step whose bounds both name its own node: it
//   serves that node's key alone, and its nivel is 0;
// - the order of use holds every finger once;
// - an empty tree has no finger in use and its count of losses is 0, as
//   removing its last element drops every finger and restarts the count.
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
// Policy, the walk for a key (each step labelled where dedos.cpp does it).
// A gain clears the count of losses; a loss adds one.
// D1. The first finger's last step is the key's node: found, and nothing
//     counted, as its own key again is no sign of order.
// D2. Else its bounds hold the key, or its bound on the key's side is the
//     key (on the path, or above its top within a short climb of parent
//     links, which finds that bound's own bounds): the walk goes down from
//     that step, the steps below it leave the path, the walk's steps join
//     it; a gain.
// D3. Else, from PERDAS_MAX losses in a row on, the fingers are off but for
//     one search in AMOSTRA: the walk goes from the root, plainly, and
//     leaves the first finger serving the key alone if it is found; a loss.
// D4. Else D1 and D2 for each other finger, most recently useful first;
//     the finger that serves becomes the first, and a gain.
// D5. Else the climbs: in each path whose top step holds the key, the
//     deepest step that holds it (the steps are nested, so the search
//     gallops up from the bottom, then halves); the deepest of all wins.
// D6. A climb pays if it skips more levels than the steps it looked at in
//     D1-D5.  One that pays and is short (SUBIDA_MAX steps up at most) moves
//     its finger as D2 does: the forms of one family, held a few steps up.
// D7. Else the walk starts a finger of its own, from the step D5 found or
//     else from the root, in place of a first finger that serves its own key
//     alone, else of the finger used least lately; the old one stays where
//     it is (woven runs, the capitals of a word list).  A gain if the climb
//     paid, else a loss.
#pragma once

#include <cstdint>

#include "tree/tree.hpp"

// Losses in a row from which the fingers are off: a few runs starting at
// once cost some, where random access never stops costing.
inline constexpr std::uint32_t PERDAS_MAX = 8;
// While they are off, one search in this many tries them (D3).
inline constexpr std::uint32_t AMOSTRA = 64;
// A short climb: steps up a path that move its finger (D6), and parent
// links climbed at most to find the bounds of a bound above a path (D2).
inline constexpr std::uint32_t SUBIDA_MAX = 32;

// The walk for a key, from a finger or from the root (D1-D7); returns where
// it stopped.  Only for a non-empty tree.
parada onde_para(tipo_arvore* t, const char* chave);

// After novo was hung under the node where onde_para's walk stopped, or
// stored in the root node of an empty tree.
void dedo_pendurado(tipo_arvore* t, tipo_no* novo);
// Before sai, which has at most one child, filho (or null), is spliced out
// of the tree.
void dedos_antes_de_soltar(tipo_arvore* t, tipo_no* sai, tipo_no* filho);
// Drops every finger and restarts the count of losses.
void larga_dedos(tipo_arvore* t);
