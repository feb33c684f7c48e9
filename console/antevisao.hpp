// Walking ahead for the keys of the commands that input already holds: when
// the dialogue does it, and the keys it reads ahead, by the command grammar,
// from the bytes at hand.  For the console, and for the word-list loader,
// which walks ahead by the same schedule for the keys of its lists.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "console/console.hpp"

// A word buffer: a word and its terminator.
using palavra = char[PALAVRA_MAX + 1];

// Keys walked for in one batch, at most.
inline constexpr std::size_t ANTEVISAO_CHAVES = 16;
// Menu cycles that go without walking ahead after a batch whose walks were
// given up for the most part (a tree grown from keys in order).
inline constexpr int ANTEVISAO_PAUSA = 4096;

// What reading one command ahead came to.
enum class antevisao_comando {
    com_chave,  // a command with a key, read whole
    sem_chave,  // a command without a key, or one that a word too long cancels
    cortado,    // a command that the bytes at hand end within
    fim,        // option 0, or no option before the bytes end
};

// Reads one command from vista as the dialogue will read it, by the command
// grammar, its key, if it has one, into chave; the other words go nowhere.
// Defined beside the grammar, in console.cpp.
antevisao_comando antevisao_le_comando(entrada& vista, palavra& chave);

// The keys of the commands ahead, with the view of input they are read from.
struct antevisao_lote {
    entrada vista;
    int comandos;  // the commands read, with a key or without, a cut one too
    int n;         // the keys read: chaves[0] to chaves[n - 1]
    std::array<const char*, ANTEVISAO_CHAVES> ponteiros;  // ponteiros[i] is chaves[i]
    // Last, so that a write past it leaves the record.
    std::array<palavra, ANTEVISAO_CHAVES> chaves;
};

// Reads into lote, in order, the keys of the commands that in holds unread,
// up to ANTEVISAO_CHAVES of them, stopping at option 0 or where the bytes end;
// in is left as it was and never read further.
void antevisao_le_chaves(antevisao_lote& lote, const entrada& in);

// When the dialogue walks ahead.
struct antevisao_agenda {
    antevisao modo;
    int espera;                            // steps before the next walk ahead
    std::unique_ptr<antevisao_lote> lote;  // made at the first walk ahead, then kept
};

// Returns true when a walk ahead is due before the next step (a menu cycle,
// a line of a list): once the steps of the last batch are done, when the mode
// asks for it or, in automatic mode, once the map has outgrown the cache.
bool antevisao_devida(const antevisao_agenda& a, tipo_mapa* m);
// Walks the map ahead for the n keys, which the next passos steps will use;
// a batch whose walks were given up for the most part adds a pause of
// ANTEVISAO_PAUSA steps before the next walk.
void antevisao_caminha(antevisao_agenda& a, const char* const chaves[], int n, int passos,
                       tipo_mapa* m);
// Counts one step done.
void antevisao_passo(antevisao_agenda& a);

// Before each menu cycle: when a walk ahead is due, walks the map ahead for
// the keys of the commands that in holds, read by antevisao_le_chaves.
void antevisao_antes_do_ciclo(antevisao_agenda& a, const entrada& in, tipo_mapa* m);

// The dialogue of dialogo_sobre, walking ahead by the caller's agenda, which
// the caller may look at afterwards.  Defined in console.cpp.
int dialogo_com_agenda(entrada& in, saida& out, tipo_mapa* mapa, antevisao_agenda& agenda);
