// The record of the tree's fingers (tree/dedos.hpp says what they are), held
// by value in tipo_arvore so that it is a bounded amount beside the tree's
// fields.  It is opaque: its fields are private to tree/dedos.hpp and
// tree/dedos.cpp, and no other file reads or writes them but the tests'
// checker, tests/tree_check.hpp.
#pragma once

#include <cstdint>

struct tipo_no;

// Enough fingers for eight ascending runs of keys woven together.
inline constexpr int DEDOS = 8;
// Steps a path keeps: a family of forms under its root and the climb to it.
inline constexpr int DEGRAUS = 64;

// The two sides of a node: the keys below its key, in its esq, and those
// above, in its dir.
inline constexpr int ABAIXO = 0;
inline constexpr int ACIMA = 1;

// One step of a finger's path: a node and the bounds of its subtree on each
// side, limite[ABAIXO] its piso and limite[ACIMA] its teto.
struct tipo_degrau {
    tipo_no* no;
    tipo_no* limite[2];
};

// Whether a step serves its own node's key alone, which its bounds naming
// its own node tell.
inline bool so_a_propria(const tipo_degrau& g)
{
    return g.limite[ABAIXO] == g.no;
}

// The path is a ring: step i (0 the top) is the slot topo + i of degraus,
// so that a long walk drops steps off the top without moving the others.
struct tipo_dedo {
    std::int32_t altura;  // steps in use; 0 for an unused finger
    std::int32_t nivel;   // depth of the top step below the root
    std::uint32_t topo;   // the top step's slot, counted modulo DEGRAUS
    tipo_degrau degraus[DEGRAUS];
};
static_assert((DEGRAUS & (DEGRAUS - 1)) == 0,
              "topo counts modulo DEGRAUS through the wrap of its unsigned type");

// Step i of the path, 0 the top: the one place the ring's slots are found.
inline tipo_degrau& degrau(tipo_dedo& d, int i)
{
    return d.degraus[(d.topo + static_cast<std::uint32_t>(i)) % DEGRAUS];
}
inline const tipo_degrau& degrau(const tipo_dedo& d, int i)
{
    return d.degraus[(d.topo + static_cast<std::uint32_t>(i)) % DEGRAUS];
}

struct tipo_dedos {
    std::uint32_t perdas;       // searches in a row that fingers did not pay for
    std::uint8_t ordem[DEDOS];  // indices into dedo, the most recently useful first
    tipo_dedo dedo[DEDOS];
};
