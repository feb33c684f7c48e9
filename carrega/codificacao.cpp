#include "carrega/codificacao.hpp"

#include <cerrno>
#include <cstdint>

void le_byte(utf8& u, unsigned char c)
{
    if (u.invalido)
        return;
    if (u.faltam > 0) {
        if (c < u.minimo || c > u.maximo) {
            u.invalido = true;
            return;
        }
        --u.faltam;
        u.minimo = 0x80;
        u.maximo = 0xBF;
        return;
    }
    if (c < 0x80)
        return;
    // The lead byte says how many follow and, for the first of them, the
    // range that keeps out overlong forms, surrogates and values past
    // U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF)
        u.faltam = 1;
    else if (c >= 0xE0 && c <= 0xEF) {
        u.faltam = 2;
        if (c == 0xE0)
            u.minimo = 0xA0;
        else if (c == 0xED)
            u.maximo = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        u.faltam = 3;
        if (c == 0xF0)
            u.minimo = 0x90;
        else if (c == 0xF4)
            u.maximo = 0x8F;
    } else {
        u.invalido = true;
        return;
    }
    ++u.letras;
}

inicio examina_inicio(const char* p, std::size_t n)
{
    auto b = [p](std::size_t i) { return static_cast<unsigned char>(p[i]); };
    if (n >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF)
        return inicio::bom_utf8;
    if (n >= 2 && ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF)))
        return inicio::utf16;
    // Without a mark: the NUL bytes of each half of the pairs, which ASCII
    // and the accented letters of ISO-8859-1 give in UTF-16, whatever the
    // first character is.
    std::size_t nulos[2] = {0, 0};
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        nulos[0] += b(i) == 0;
        nulos[1] += b(i + 1) == 0;
    }
    const std::size_t pares = n / 2;
    if (n > 0 && nulos[0] + nulos[1] == 2 * pares && (n % 2 == 0 || b(n - 1) == 0))
        return inicio::nulos;
    for (int lado = 0; pares >= 2 && lado < 2; ++lado)
        if (2 * nulos[lado] >= pares && 8 * nulos[1 - lado] <= pares)
            return inicio::utf16;
    return inicio::texto;
}

bool abre_conversor(conversor& c)
{
    c.cd = iconv_open("ISO-8859-1//TRANSLIT", "UTF-8");
    // iconv_open's failure is the pointer (iconv_t)-1.
    return reinterpret_cast<std::intptr_t>(c.cd) != -1;
}

void fecha_conversor(conversor& c)
{
    iconv_close(c.cd);
}

bool converte(conversor& c, std::string_view palavra, std::string& destino)
{
    // A spelling is seldom more than a few letters a character; one that
    // overflows this room is too long for a word anyway, and is given cut.
    destino.resize(4 * palavra.size() + 32);
    char* de = const_cast<char*>(palavra.data());  // iconv's type; never written
    std::size_t falta_ler = palavra.size();
    char* para = destino.data();
    std::size_t cabe = destino.size();
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    std::size_t r = iconv(c.cd, &de, &falta_ler, &para, &cabe);
    destino.resize(destino.size() - cabe);
    return r != static_cast<std::size_t>(-1) ? falta_ler == 0 : errno == E2BIG;
}

void latin1_para_utf8(std::string_view texto, std::string& destino)
{
    for (char ch : texto) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            destino += ch;
        } else {
            destino += static_cast<char>(0xC0 | (c >> 6));
            destino += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}
