// Word lists read line by line, in their order, into a map that is whole,
// and balanced, once the last is read.
//
// A good line is two words, "chave informacao", of at most 29 bytes each
// (after conversion from UTF-8), between blanks: space, \t, \v, \f, \r or NUL,
// as the program reads them.  Blank lines and comments are skipped: a comment
// is a line whose first visible byte is # followed by a space or by nothing
// but blanks, which no entry is written as (see separador).  Every other line
// is refused with a report on standard error, as is a line whose key came
// before: the first stays, and as is a line with a word that the conversion
// from UTF-8 leaves empty.
// How the loader works, and why: doc/carrega.md.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "carrega/codificacao.hpp"
#include "map/map.hpp"

// What the loading of a list came to.
struct relato_lista {
    std::uint64_t entradas = 0;   // lines stored in the map
    std::uint64_t ignoradas = 0;  // lines refused
    // Of those, the ones refused for their form or their encoding rather
    // than for a key already in the map.
    std::uint64_t mal_formadas = 0;
    // Lines stored changed by the conversion from UTF-8: it cannot give them
    // back as they were.
    std::uint64_t mudadas = 0;
    // When asked for: the first numbers of the lines that a save over the
    // list would lose (comments, refused lines and lines the conversion
    // changed), and how many there are.
    std::vector<std::uint64_t> perdidas;
    std::uint64_t total_perdidas = 0;
    // The load cannot go on to the dialogue: the list is UTF-16 or not text,
    // could not be read to its end, or had lines refused for their form and
    // none stored.
    bool falhou = false;
    // What the list is written in, as read from its lines.
    codificacao codificacao_lida = codificacao::ascii;
};

// Reads the list from fd to its end, taking each good line on its way to
// the map as it comes and reporting on standard error each refused line
// (past a few dozen, only their count) and a summary, which names the list's
// encoding if it is not the terminal's; a key taken before, from this list
// or an earlier one of the run, is a repeat.  The map must be empty before
// the first list of the run, and is whole only after conclui_carga.  The
// encoding is read from the list as it is read (see leitor_de_lista): a
// UTF-8 list is converted by conv, never null, word by word.  The reports
// are in the terminal's encoding.  anota_perdidas asks for the lines a save
// over the list would lose.  Memory that runs out is the new-handler's.
void carrega_lista(const char* nome, int fd, conversor* conv, bool anota_perdidas, tipo_mapa* mapa,
                   relato_lista& r);

// After the last list of a run: makes the map hold every line taken, as a
// balanced tree (EquilibraArvore or ConstroiArvore), whatever the order the
// lists came in, and releases what the load held beside it.
void conclui_carga(tipo_mapa* mapa);

// The byte a saved line puts between the key and its information so that
// the load reads it back as that entry: a tab after the key "#", which a
// space would make a comment, else a space.
char separador(std::string_view chave);
