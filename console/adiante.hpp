// The dialogue's side of walking ahead (doc/antevisao.md): the keys of the
// commands that input already holds, read by the dialogue's own grammar and
// handed to the map's schedule (map/antevisao.hpp), which walks for them.
// Private to the console, and to the tests and the programs that fix the
// schedule's mode.
#pragma once

#include <array>
#include <memory>

#include "io/io.hpp"
#include "map/antevisao.hpp"

// The keys of the commands ahead, with the view of input they are read from.
struct lote_adiante {
    entrada vista;
    int comandos;  // the commands read, with a key or without, a cut one too
    int n;         // the keys read: chaves[0] to chaves[n - 1]
    std::array<const char*, ANTEVISAO_CHAVES> ponteiros;  // ponteiros[i] is chaves[i]
    // Last, so that a write past it leaves the record.
    std::array<char[PALAVRA_MAX + 1], ANTEVISAO_CHAVES> chaves;
};

// Reads into lote, in order, the keys of the commands that in holds unread,
// up to ANTEVISAO_CHAVES of them, stopping at option 0 or where the bytes end;
// in is left as it was and never read further.
void le_chaves_adiante(lote_adiante& lote, const entrada& in);

// The dialogue's schedule, and the batch of keys it reads into: made at the
// first walk ahead, then kept.  {{modo, 0}, nullptr} has walked nowhere yet.
struct adiante {
    antevisao_agenda agenda;
    std::unique_ptr<lote_adiante> lote;
};

// Before a menu cycle: when a walk ahead is due, reads the keys of the
// commands that in holds and has the schedule walk the map for them; then
// counts the cycle.
void antes_do_ciclo(adiante& a, const entrada& in, tipo_mapa* m);

// The dialogue of dialogo, with its own map, walking ahead by modo.
int dialogo_com_modo(entrada& in, saida& out, antevisao modo);
// The dialogue of dialogo_sobre, walking ahead by the caller's schedule,
// which the caller may look at afterwards.
int dialogo_com_agenda(entrada& in, saida& out, tipo_mapa* mapa, adiante& a);
