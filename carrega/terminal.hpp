// The dialogue at a UTF-8 terminal.  The dialogue itself speaks ISO-8859-1,
// a byte a letter: what the user types is converted to it before the
// dialogue reads it, and what the dialogue writes is converted to UTF-8 on
// its way out, so that no byte of the dialogue changes and it counts letters
// as it always has.
#pragma once

#include <cstddef>
#include <string_view>
#include <sys/types.h>

#include "carrega/codificacao.hpp"
#include "io/io.hpp"

// The state of both conversions; it must outlive the input and output it
// serves.
struct conversao_do_terminal {
    conversor* conv;  // for the characters that ISO-8859-1 lacks
    // Bytes read and not yet converted, [cru + inicio, cru + fim): the start
    // of a character that the next read completes, or what did not fit.
    char cru[1 << 16];
    std::size_t inicio = 0, fim = 0;
    bool acabou = false;       // the input has ended: what is left is taken as it is
    char convertida[2 << 16];  // the output on its way out
};

// Converts UTF-8 from [p, fim) into destino, which has room for cabe bytes,
// and advances p past what it took; returns how many bytes it wrote.  A
// character of ISO-8859-1 becomes its byte, any other the spelling that the
// lists' conversion gives it (none, for one it drops); a byte that is not
// valid UTF-8 stays as it is.
// A character cut by fim is left for the next call unless ultimo says that
// no more bytes will come, and so is one whose spelling does not fit.
std::size_t utf8_para_latin1(conversor& c, const char*& p, const char* fim, char* destino,
                             std::size_t cabe, bool ultimo);

// Makes in take UTF-8 from its descriptor and out write UTF-8, through t,
// which keeps c for the conversion.
void converte_dialogo(conversao_do_terminal& t, conversor& c, entrada& in, saida& out);
