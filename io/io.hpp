// Buffered standard input and output for a dialogue, over a file descriptor
// or over memory, so that tests and the fuzzer drive the very same code.
//
// Output collects in a large buffer and goes out in big writes: when the
// buffer fills, when the dialogue is about to wait for input, and at the end.
// Input is read in big blocks and split into words without a call per byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct saida {
    int fd;                // where the bytes go; -1 for memoria
    std::string* memoria;  // used when fd is -1
    bool falhou;           // a write failed; later bytes are dropped
    std::size_t usado;
    char buf[1 << 16];
};

struct entrada {
    int fd;           // where the bytes come from; -1 for memory only
    bool terminal;    // a person types at it
    bool esgotada;    // end of input was seen
    saida* eco;       // flushed before every wait for input; may be null
    const char* pos;  // unread bytes are [pos, fim)
    const char* fim;
    char buf[1 << 16];
};

// Sets up output into a file descriptor.
void abre_saida(saida& s, int fd);
// Sets up output appended to a string, which the caller keeps alive.
void abre_saida(saida& s, std::string& destino);
// Sets up input from a file descriptor; eco, if not null, is flushed before
// each read that may wait.
void abre_entrada(entrada& e, int fd, bool terminal, saida* eco);
// Sets up input from n bytes that the caller keeps alive; end of them is the
// end of input.
void abre_entrada(entrada& e, const char* dados, std::size_t n, saida* eco);

// Sets up vista over the bytes that e has read but not yet given out, to be
// looked at without consuming them; their end is vista's end of input, and e
// is left as it was.
void abre_vista(entrada& vista, const entrada& e);

// Appends n bytes to the output buffer.
void escreve(saida& s, const char* texto, std::size_t n);
// Appends a NUL-terminated string.
void escreve(saida& s, const char* texto);
// Appends a string literal, its length known at compile time.
template <std::size_t N>
void escreve_literal(saida& s, const char (&texto)[N])
{
    escreve(s, texto, N - 1);
}
// Writes out what the buffer holds; returns false if this or any earlier
// write failed.
bool descarrega(saida& s);

// The sink that the tree's listing writes to; the dialogue points it at its
// own output while it runs.
extern saida* saida_corrente;

enum class lido { palavra, longa, fim };

// Skips white space and reads one word of at most max bytes into destino,
// NUL-terminated.  A longer word is consumed whole, however long, and gives
// longa with destino empty; end of input before any word gives fim.
lido le_palavra(entrada& e, char* destino, std::size_t max);

enum class numero { lido, invalido, fim };

// Skips white space and reads a decimal integer with an optional sign,
// leaving what follows it for the next read.  However many digits there are,
// a value beyond the 32-bit range stays beyond it without overflowing.  A word
// that does not start as a number is discarded whole and gives invalido; end
// of input before any byte gives fim.
numero le_inteiro(entrada& e, std::int64_t& valor);
