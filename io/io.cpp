#include "io/io.hpp"

#include <bit>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

void abre_saida(saida& s, int fd, bool terminal)
{
    s.fd = fd;
    s.memoria = nullptr;
    s.falhou = false;
    s.terminal = terminal;
    s.usado = 0;
    s.converte = nullptr;
    s.estado_da_conversao = nullptr;
}

void abre_saida(saida& s, std::string& destino)
{
    abre_saida(s, -1);
    s.memoria = &destino;
}

void abre_entrada(entrada& e, int fd, bool terminal, saida* eco)
{
    e.fd = fd;
    e.terminal = terminal;
    e.esgotada = false;
    e.erro = false;
    e.eco = eco;
    e.pos = e.fim = e.buf;
    e.le = nullptr;
    e.estado_da_leitura = nullptr;
}

void abre_entrada(entrada& e, const char* dados, std::size_t n, saida* eco)
{
    abre_entrada(e, -1, false, eco);
    e.pos = dados;
    e.fim = dados + n;
}

void abre_vista(entrada& vista, const entrada& e)
{
    abre_entrada(vista, e.pos, static_cast<std::size_t>(e.fim - e.pos), nullptr);
}

// A call that failed only because it was interrupted, or because the
// descriptor was left non-blocking and is not ready, is made again, after
// waiting for the descriptor in the second case.  Returns false for a real
// failure.
static bool tenta_de_novo(int fd, short evento)
{
    if (errno == EINTR)
        return true;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
        return false;
    pollfd p{fd, evento, 0};
    while (::poll(&p, 1, -1) < 0)
        if (errno != EINTR)
            return false;
    return true;
}

bool escreve_no_descritor(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && tenta_de_novo(fd, POLLOUT))
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

static void escreve_como_estao(saida& s, const char* p, std::size_t n)
{
    if (s.falhou)
        return;
    if (s.fd < 0) {
        s.memoria->append(p, n);
        return;
    }
    if (!escreve_no_descritor(s.fd, p, n))
        s.falhou = true;
}

// Kept out of line, as the writes are, so that the buffer's own path stays
// short enough to be inlined wherever the dialogue writes.
[[gnu::noinline]] static void escreve_tudo(saida& s, const char* p, std::size_t n)
{
    if (!s.converte) {
        escreve_como_estao(s, p, n);
        return;
    }
    // Converted on the way out, as much at a time as the converter takes.
    const char* fim = p + n;
    while (p < fim && !s.falhou) {
        std::string_view convertido = s.converte(s.estado_da_conversao, p, fim);
        escreve_como_estao(s, convertido.data(), convertido.size());
    }
}

bool descarrega(saida& s)
{
    escreve_tudo(s, s.buf, s.usado);
    s.usado = 0;
    return !s.falhou;
}

void escreve(saida& s, const char* texto, std::size_t n)
{
    if (n > sizeof s.buf - s.usado) {
        descarrega(s);
        if (n > sizeof s.buf) {
            escreve_tudo(s, texto, n);
            return;
        }
    }
    std::memcpy(s.buf + s.usado, texto, n);
    s.usado += n;
}

void escreve(saida& s, const char* texto)
{
    escreve(s, texto, std::strlen(texto));
}

// Makes unread bytes available; returns false at end of input.
static bool enche(entrada& e)
{
    if (e.pos < e.fim)
        return true;
    if (e.esgotada || e.fd < 0) {
        e.esgotada = true;
        return false;
    }
    // Waiting for an answer to a prompt that could not be shown is pointless:
    // lost output ends the input too.
    if (e.eco && !descarrega(*e.eco)) {
        e.esgotada = true;
        return false;
    }
    for (;;) {
        ssize_t r = e.le ? e.le(e.estado_da_leitura, e.fd, e.buf, sizeof e.buf)
                         : ::read(e.fd, e.buf, sizeof e.buf);
        if (r < 0 && tenta_de_novo(e.fd, POLLIN))
            continue;
        if (r <= 0) {
            // Nothing more will come either way; the caller tells a failed
            // read from the end of input by erro.
            e.esgotada = true;
            e.erro = r < 0;
            return false;
        }
        e.pos = e.buf;
        e.fim = e.buf + r;
        return true;
    }
}

// The first byte in [p, fim) that is not a separator, or fim.
static const char* fim_dos_brancos(const char* p, const char* fim)
{
    while (p < fim && espaco(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// The first separator in [p, fim), or fim.  Eight bytes at a time while they
// last: the lowest byte below 0x21 among them is found exactly (a borrow only
// runs upwards), and is then told a separator or not.
static const char* fim_da_palavra(const char* p, const char* fim)
{
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t UNS = 0x0101010101010101ULL;
        while (fim - p >= 8) {
            std::uint64_t x;
            std::memcpy(&x, p, sizeof x);
            std::uint64_t baixos = (x - UNS * 0x21) & ~x & UNS * 0x80;
            if (!baixos) {
                p += 8;
                continue;
            }
            p += std::countr_zero(baixos) / 8;
            if (espaco(static_cast<unsigned char>(*p)))
                return p;
            ++p;
        }
    }
    while (p < fim && !espaco(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// Skips white space; returns false if input ends first.
static bool pula_espacos(entrada& e)
{
    while (enche(e)) {
        e.pos = fim_dos_brancos(e.pos, e.fim);
        if (e.pos < e.fim)
            return true;
    }
    return false;
}

// Consumes the rest of the current word.
static void descarta_palavra(entrada& e)
{
    while (enche(e)) {
        e.pos = fim_da_palavra(e.pos, e.fim);
        if (e.pos < e.fim)
            return;
    }
}

// A word that reaches the end of the buffer, or a long one: taken piece by
// piece, input read on as needed.
[[gnu::noinline]] static lido le_palavra_aos_poucos(entrada& e, char* destino, std::size_t max)
{
    destino[0] = '\0';
    if (!pula_espacos(e))
        return lido::fim;
    std::size_t n = 0;
    while (enche(e)) {
        const char* p = fim_da_palavra(e.pos, e.fim);
        auto k = static_cast<std::size_t>(p - e.pos);
        if (n + k > max) {
            e.pos = p;
            descarta_palavra(e);
            destino[0] = '\0';
            return lido::longa;
        }
        std::memcpy(destino + n, e.pos, k);
        n += k;
        e.pos = p;
        if (p < e.fim)
            break;
    }
    destino[n] = '\0';
    return lido::palavra;
}

lido le_palavra(entrada& e, char* destino, std::size_t max)
{
    // Most words lie whole in the buffer, the byte that ends them too: taken
    // in one pass, without asking for more input.
    const char* p = fim_dos_brancos(e.pos, e.fim);
    const char* q = fim_da_palavra(p, e.fim);
    auto k = static_cast<std::size_t>(q - p);
    if (q < e.fim && k > 0 && k <= max) {
        std::memcpy(destino, p, k);
        destino[k] = '\0';
        e.pos = q;
        return lido::palavra;
    }
    return le_palavra_aos_poucos(e, destino, max);
}

static bool digito(char c)
{
    return c >= '0' && c <= '9';
}

// Adds the digits that start at p to v and returns the first byte past them.
// Digits past 2^32 cannot bring the value back into range; clipping keeps
// the sum from overflowing however many digits follow.
static const char* soma_digitos(const char* p, const char* fim, std::int64_t& v)
{
    constexpr std::int64_t TETO = std::int64_t{1} << 32;
    for (; p < fim && digito(*p); ++p)
        if (v < TETO)
            v = v * 10 + (*p - '0');
    return p;
}

// A number that reaches the end of the buffer, or no number: taken piece by
// piece, input read on as needed.
[[gnu::noinline]] static numero le_inteiro_aos_poucos(entrada& e, std::int64_t& valor)
{
    if (!pula_espacos(e))
        return numero::fim;
    bool negativo = false;
    if (*e.pos == '+' || *e.pos == '-') {
        negativo = *e.pos == '-';
        ++e.pos;
    }
    if (!enche(e) || !digito(*e.pos)) {
        descarta_palavra(e);
        return numero::invalido;
    }
    std::int64_t v = 0;
    while (enche(e)) {
        e.pos = soma_digitos(e.pos, e.fim, v);
        if (e.pos < e.fim)
            break;
    }
    valor = negativo ? -v : v;
    return numero::lido;
}

numero le_inteiro(entrada& e, std::int64_t& valor)
{
    // Most numbers lie whole in the buffer, the byte that ends them too:
    // taken in one pass, without asking for more input.
    const char* p = fim_dos_brancos(e.pos, e.fim);
    const char* q = p < e.fim && (*p == '+' || *p == '-') ? p + 1 : p;
    if (q < e.fim && digito(*q)) {
        std::int64_t v = 0;
        const char* d = soma_digitos(q, e.fim, v);
        if (d < e.fim) {
            e.pos = d;
            valor = *p == '-' ? -v : v;
            return numero::lido;
        }
    }
    return le_inteiro_aos_poucos(e, valor);
}
