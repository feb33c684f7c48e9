// The encodings of a list and of the terminal: UTF-8 told apart from
// anything else, a byte-order mark found, UTF-8 words converted to
// ISO-8859-1 and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iconv.h>
#include <string>
#include <string_view>
#include <sys/types.h>

// Strict UTF-8 read a byte at a time: no overlong form, no surrogate, nothing
// past U+10FFFF.
struct utf8 {
    int faltam = 0;                              // continuation bytes still due
    unsigned char minimo = 0x80, maximo = 0xBF;  // the range of the next one
    bool invalido = false;
    std::uint64_t letras = 0;  // characters of more than one byte begun
};

// Takes the next byte; an ASCII byte needs no call while faltam is 0.
void le_byte(utf8& u, unsigned char c);
// Returns true if every byte taken so far makes whole, valid UTF-8.
inline bool valido(const utf8& u)
{
    return !u.invalido && u.faltam == 0;
}

enum class inicio { texto, bom_utf8, utf16, nulos };
inline constexpr std::size_t TAMANHO_BOM = 3;
// The most of the start of a list that examina_inicio is given: the bytes up
// to the first line feed and the one after it, at least four, are enough,
// and with no line feed this much.
inline constexpr std::size_t TAMANHO_EXAME = 64 * 1024;
// Returns what the first n bytes of a list say about it: a UTF-8 byte-order
// mark, UTF-16 (a mark of its own, or a NUL byte in one of every two
// positions for at least half the pairs and almost never in the other),
// nothing but NUL bytes (not text at all), or plain text.
inicio examina_inicio(const char* p, std::size_t n);

// A conversion from UTF-8 to ISO-8859-1 in which a character that ISO-8859-1
// lacks becomes its nearest spelling, as iconv's //TRANSLIT gives it.
struct conversor {
    iconv_t cd;
};
// Opens the conversion; returns false, errno set, if the system has none.
bool abre_conversor(conversor& c);
void fecha_conversor(conversor& c);
// Replaces destino with the conversion of a word of valid UTF-8, or with
// more than 29 bytes of it when it is longer; returns false if iconv
// refuses it.
bool converte(conversor& c, std::string_view palavra, std::string& destino);

// Appends the ISO-8859-1 text to destino as UTF-8.
void latin1_para_utf8(std::string_view texto, std::string& destino);

// What a text is written in; a terminal is latin1 or utf8, a list may also be
// ascii, which reads the same either way.
enum class codificacao { ascii, latin1, utf8 };
// "UTF-8" or "ISO-8859-1" (ascii too), for the messages.
const char* nome_da_codificacao(codificacao c);

// The terminal's encoding, which main sets before any list is read; what the
// user types and reads, the loader's messages included, is in it.
extern codificacao codificacao_do_terminal;

// Adopts the environment's locale for character types and returns utf8 if
// its character set is UTF-8, latin1 otherwise; codeset is given the name the
// locale reports.  A locale that is not installed is told by its name
// (xx_YY.UTF-8 is UTF-8), which codeset is then given.
codificacao codificacao_do_locale(const char*& codeset);

// Returns the length of the valid UTF-8 character of more than one byte that
// starts at p, or 0 if none lies there whole before fim.
std::size_t caractere_utf8(const char* p, const char* fim);
// Writes into destino, which has room for cabe bytes, the n bytes of such a
// character in ISO-8859-1 as the lists' conversion spells it (nothing, for a
// character it drops; ?, if it refuses it), escritos given their number;
// returns false, with nothing written, if they do not fit.
bool para_latin1(conversor& c, const char* p, std::size_t n, char* destino, std::size_t cabe,
                 std::size_t& escritos);

// Appends to destino the text of a list line in the terminal's encoding.  A
// text in ISO-8859-1 (utf8 false) is converted to UTF-8 for a UTF-8
// terminal.  In a UTF-8 one, valid UTF-8 is converted by c for an
// ISO-8859-1 terminal, and any other byte above 0x7F is taken as ISO-8859-1.
void para_o_terminal(conversor& c, std::string_view texto, bool utf8, std::string& destino);

// The encoding of a list, told from its lines as they come: the first line
// whose bytes above 0x7F are all valid UTF-8, one character of more than one
// byte at least, makes it UTF-8 (a byte-order mark too); without one, a line
// with such bytes makes it ISO-8859-1.  Comment lines (# and a space, or #
// alone) count for nothing, as do lines of ASCII only.
struct exame_da_lista {
    bool em_linha = false;  // past the first visible byte of the line
    bool cardinal = false;  // the line began with #, and its next byte is due
    bool comentario = false;
    bool alta = false;  // the line holds a byte above 0x7F
    utf8 u;
    bool latin1 = false;      // a line with such bytes was not UTF-8
    bool decidida = false;    // a UTF-8 line was seen: nothing more can change it
    std::uint64_t lidos = 0;  // bytes taken
    // Where the first line that is not UTF-8 ends (its line feed), once
    // latin1 is set: the lines before it read the same either way.
    std::uint64_t duvida = 0;
};
// Takes the next bytes of the list, its first ones included.
void examina(exame_da_lista& x, const char* p, const char* fim);
// Returns the encoding, once the list has ended (its last line need not end
// with a line feed).
codificacao conclui(exame_da_lista& x);

// A list's bytes, given out only as far as the encoding is known of every
// line they end.  Lines go out as they come while they count for nothing;
// at the first that leaves the question open (a line not UTF-8), a regular
// file is read ahead with pread until a UTF-8 line or its end settles it,
// and a list that can be read only once is held until then, in memory up to
// a few MiB and in a temporary file past them.
struct leitor_de_lista {
    int fd;
    off_t inicio = -1;  // where a regular file was first read from, else -1
    exame_da_lista x;
    bool sabida = false;  // cod holds the encoding: read ahead, or the list ended
    codificacao cod = codificacao::ascii;
    std::string guardados;  // read and held: given out from dados on
    std::size_t dados = 0;  // of guardados, given out
    bool acabou = false;
    int transbordo = -1;      // the file where held bytes went past the memory's share
    off_t transbordados = 0;  // bytes in it
    off_t devolvidos = 0;     // of them, given out
    int erro = 0;             // the read that ended the list failed so
};
// Starts reading the list open on fd at its offset; l may be one that read
// another list before.
void abre_leitor(leitor_de_lista& l, int fd);
// Reads into buf until it holds at least minimo bytes or the list ends;
// returns how many it holds, or -1 with errno set.  A read that fails ends
// the list: the bytes before it are given first, then -1.
ssize_t le_lista(leitor_de_lista& l, char* buf, std::size_t tamanho, std::size_t minimo);
// Returns the list's encoding as far as the bytes given out show it: final
// for every line they end, and once the list has ended.
inline codificacao codificacao_lida(const leitor_de_lista& l)
{
    return l.sabida ? l.cod : l.x.decidida ? codificacao::utf8 : codificacao::ascii;
}
