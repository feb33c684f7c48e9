#include "carrega/terminal.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace {

constexpr std::uint64_t ALTOS = 0x8080808080808080ULL;

// The first byte of [p, fim) above 0x7F, or fim; eight at a time.
const char* fim_do_ascii(const char* p, const char* fim)
{
    std::uint64_t w;
    while (fim - p >= 8 && (std::memcpy(&w, p, 8), (w & ALTOS) == 0))
        p += 8;
    while (p < fim && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    return p;
}

// Whether [p, fim) may be the start of a valid character that more bytes
// would complete.
bool comeco_de_caractere(const char* p, const char* fim)
{
    utf8 u;
    for (; p < fim; ++p) {
        le_byte(u, static_cast<unsigned char>(*p));
        if (u.invalido)
            return false;
    }
    return u.faltam > 0;
}

ssize_t le_utf8(void* estado, int fd, char* destino, std::size_t n)
{
    auto& t = *static_cast<conversao_do_terminal*>(estado);
    for (;;) {
        const char* p = t.cru + t.inicio;
        std::size_t escritos = utf8_para_latin1(*t.conv, p, t.cru + t.fim, destino, n, t.acabou);
        t.inicio = static_cast<std::size_t>(p - t.cru);
        if (escritos > 0 || t.acabou)
            return static_cast<ssize_t>(escritos);
        // Nothing whole yet: the start of a character waits, at the front,
        // for the bytes that complete it.
        std::size_t resto = t.fim - t.inicio;
        std::memmove(t.cru, t.cru + t.inicio, resto);
        t.inicio = 0;
        t.fim = resto;
        ssize_t r = ::read(fd, t.cru + t.fim, sizeof t.cru - t.fim);
        if (r < 0)
            return r;  // the caller tells an interruption from a failure
        if (r == 0)
            t.acabou = true;
        t.fim += static_cast<std::size_t>(r);
    }
}

std::string_view escreve_utf8(void* estado, const char*& p, const char* fim)
{
    auto& t = *static_cast<conversao_do_terminal*>(estado);
    // Each byte takes two at most.
    const char* ate =
        p + std::min<std::size_t>(static_cast<std::size_t>(fim - p), sizeof t.convertida / 2);
    char* q = t.convertida;
    while (p < ate) {
        const char* a = fim_do_ascii(p, ate);
        std::memcpy(q, p, static_cast<std::size_t>(a - p));
        q += a - p;
        p = a;
        while (p < ate && static_cast<unsigned char>(*p) >= 0x80) {
            auto c = static_cast<unsigned char>(*p++);
            *q++ = static_cast<char>(0xC0 | (c >> 6));
            *q++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return {t.convertida, static_cast<std::size_t>(q - t.convertida)};
}

}  // namespace

std::size_t utf8_para_latin1(conversor& c, const char*& p, const char* fim, char* destino,
                             std::size_t cabe, bool ultimo)
{
    char* q = destino;
    char* q_fim = destino + cabe;
    while (p < fim && q < q_fim) {
        const char* a = fim_do_ascii(p, p + std::min(fim - p, q_fim - q));
        std::memcpy(q, p, static_cast<std::size_t>(a - p));
        q += a - p;
        p = a;
        if (p == fim || q == q_fim || static_cast<unsigned char>(*p) < 0x80)
            continue;
        // The letters of ISO-8859-1, most of what is typed above ASCII, at
        // once.
        auto b0 = static_cast<unsigned char>(*p);
        if ((b0 == 0xC2 || b0 == 0xC3) && fim - p >= 2 &&
            (static_cast<unsigned char>(p[1]) & 0xC0) == 0x80) {
            *q++ = static_cast<char>((b0 & 0x03) << 6 | (static_cast<unsigned char>(p[1]) & 0x3F));
            p += 2;
            continue;
        }
        std::size_t n = caractere_utf8(p, fim);
        if (n == 0) {
            if (!ultimo && comeco_de_caractere(p, fim))
                break;  // cut by the end of what was read
            *q++ = *p++;
            continue;
        }
        std::size_t k = 0;
        if (!para_latin1(c, p, n, q, static_cast<std::size_t>(q_fim - q), k))
            break;  // no room left for its spelling
        q += k;
        p += n;
    }
    return static_cast<std::size_t>(q - destino);
}

void converte_dialogo(conversao_do_terminal& t, conversor& c, entrada& in, saida& out)
{
    t.conv = &c;
    t.inicio = t.fim = 0;
    t.acabou = false;
    in.le = le_utf8;
    in.estado_da_leitura = &t;
    out.converte = escreve_utf8;
    out.estado_da_conversao = &t;
}
