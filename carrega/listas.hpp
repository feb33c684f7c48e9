// A word list read into the map, line by line, in its order.
//
// A good line is two words, "chave informacao", of at most 29 bytes each
// (after conversion under -u), between blanks: space, \t, \v, \f, \r or NUL,
// as the program reads them.  Blank lines and lines whose first visible byte
// is # are skipped.  Every other line is refused with a report on standard
// error, as is a line whose key is already in the map: the first stays.
// How the loader works, and why: doc/carrega.md.
#pragma once

#include <cstdint>
#include <vector>

#include "carrega/codificacao.hpp"
#include "map/map.hpp"

// What the loading of a list came to.
struct relato_lista {
    std::uint64_t entradas = 0;   // lines stored in the map
    std::uint64_t ignoradas = 0;  // lines refused
    // When asked for: the first numbers of the lines that a save over the
    // list would lose (comments and refused lines), and how many there are.
    std::vector<std::uint64_t> perdidas;
    std::uint64_t total_perdidas = 0;
    // The load cannot go on to the dialogue: the list is UTF-16, could not be
    // read to its end, or had lines refused and none stored.
    bool falhou = false;
};

// Reads the list from fd to its end, storing each good line with insert as
// it comes and reporting on standard error each refused line (past a few
// dozen, only their count), any hint on its encoding and a summary.  conv is
// the conversion from UTF-8 under -u, or null; anota_perdidas asks for the
// lines a save over the list would lose.  Memory that runs out is the
// new-handler's.
void carrega_lista(const char* nome, int fd, conversor* conv, bool anota_perdidas, tipo_mapa* mapa,
                   relato_lista& r);

// After the last list of a run: relinks the map's tree into a balanced shape
// (EquilibraArvore), so that the dialogue reaches any key in a few steps
// whatever the order the lists came in; what the map holds is unchanged.
void conclui_carga(tipo_mapa* mapa);
