// Buffered input and output, over a file descriptor or over memory, so that
// tests and the fuzzer drive the very same code.
//
// Output collects in a large buffer and goes out in big writes: when the
// buffer fills, before a read that may wait for the input it is the echo
// of (abre_entrada), and when the caller asks.
// Input is read in big blocks and split into words without a call per byte.
//
// A descriptor that is non-blocking is waited on until it is ready, and a
// call interrupted by a signal is made again: neither loses or repeats a byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

struct saida {
    int fd;                // where the bytes go; -1 for memoria
    std::string* memoria;  // used when fd is -1
    bool falhou;           // a write failed; later bytes are dropped
    bool terminal;         // a person reads it: the run ends on a fresh line
    std::size_t usado;
    char buf[1 << 16];
    // When set, every byte goes out through it: it converts from p on, as
    // much as its own room takes (one byte at least), advances p past what
    // it took and returns the bytes to write, which it keeps until its next
    // call.  abre_saida leaves it null: the bytes go out as they are.
    std::string_view (*converte)(void* estado, const char*& p, const char* fim);
    void* estado_da_conversao;
};

struct entrada {
    int fd;           // where the bytes come from; -1 for memory only
    bool terminal;    // a person types at it
    bool esgotada;    // end of input was seen; no read is made after it
    bool erro;        // a read failed: the input ended, but not as it should
    saida* eco;       // flushed before every wait for input; may be null
    const char* pos;  // unread bytes are [pos, fim)
    const char* fim;
    char buf[1 << 16];
    // When set, takes the place of read(2) on fd, called as read would be
    // (after eco is flushed, again after EINTR): it fills at most n bytes of
    // destino and returns how many, 0 only at end of input, or -1 with errno
    // set.  abre_entrada leaves it null: fd is read as it is.
    ssize_t (*le)(void* estado, int fd, char* destino, std::size_t n);
    void* estado_da_leitura;
};

// Sets up output into a file descriptor; terminal says that a person reads
// it there.
void abre_saida(saida& s, int fd, bool terminal = false);
// Sets up output appended to a string, which the caller keeps alive.
void abre_saida(saida& s, std::string& destino);
// Sets up input from a file descriptor; eco, if not null, is flushed before
// each read that may wait, and a failed flush ends the input.  terminal says
// that a person types at it.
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
// write failed.  A write that failed once is never tried again.
bool descarrega(saida& s);
// Writes the n bytes to fd whole, waiting while a non-blocking descriptor is
// full and writing again after a signal; returns false if a write failed.
bool escreve_no_descritor(int fd, const char* p, std::size_t n);

// White space is space, \t, \n, \v, \f, \r and NUL; every other byte, 0x7F
// and those above it included, belongs to a word.
// Returns true if c is white space.
inline bool espaco(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || c == '\0';
}
enum class lido { palavra, longa, fim };

// Skips white space and reads one word of at most max bytes into destino,
// NUL-terminated.  A longer word is consumed whole, however long, and gives
// longa with destino empty; a word that end of input ends is a whole word;
// end of input before any word gives fim, with e.erro set if a read failed.
lido le_palavra(entrada& e, char* destino, std::size_t max);

enum class numero { lido, invalido, fim };

// Skips white space and reads a decimal integer with an optional sign,
// leaving what follows it for the next read.  However many digits there are,
// a value beyond the 32-bit range stays beyond it without overflowing.  A word
// that does not start as a number is discarded whole and gives invalido; end
// of input before any byte gives fim, with e.erro set if a read failed.
numero le_inteiro(entrada& e, std::int64_t& valor);
