// When to walk the map ahead for the keys about to be used (doc/antevisao.md):
// the schedule that the dialogue follows before each menu cycle.  The caller
// reads the keys ahead, by its own rules, and hands them over; the schedule
// decides whether a walk ahead is due, walks, and counts the steps until the
// next one.
#pragma once

#include <cstddef>

#include "map/map.hpp"

// Whether to walk ahead: once the map has outgrown a core's cache, always
// (to show that it never changes what a caller sees), or never.
enum class antevisao { automatica, sempre, nunca };

// Keys walked for in one batch, at most.
inline constexpr std::size_t ANTEVISAO_CHAVES = 16;
// Steps that go without walking ahead after a batch whose walks were given
// up for the most part (a tree grown from keys in order).
inline constexpr int ANTEVISAO_PAUSA = 4096;

// Where the schedule stands; {modo, 0} is a schedule with no walk yet.
struct antevisao_agenda {
    antevisao modo;
    int espera;  // steps before the next walk ahead
};

// Returns true when a walk ahead is due before the next step (a menu cycle,
// a line of a list): once the steps of the last batch are done, when the mode
// asks for it or, in automatic mode, once the map has outgrown the cache.
bool antevisao_devida(const antevisao_agenda& a, tipo_mapa* m);
// Walks the map ahead for the n keys (at most ANTEVISAO_CHAVES), which the
// next passos steps will use, changing nothing in the map; a batch whose
// walks were given up for the most part adds a pause of ANTEVISAO_PAUSA
// steps before the next walk.
void antevisao_aquece(antevisao_agenda& a, const char* const chaves[], int n, int passos,
                      tipo_mapa* m);
// Counts one step done.
void antevisao_passo(antevisao_agenda& a);
