// The encodings of a list: UTF-8 told apart from anything else, a byte-order
// mark found, UTF-8 words converted to ISO-8859-1 and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iconv.h>
#include <string>
#include <string_view>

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
