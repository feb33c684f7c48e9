#include "carrega/codificacao.hpp"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/io.hpp"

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

codificacao codificacao_do_terminal = codificacao::latin1;

const char* nome_da_codificacao(codificacao c)
{
    return c == codificacao::utf8 ? "UTF-8" : "ISO-8859-1";
}

codificacao codificacao_do_locale(const char*& codeset)
{
    if (std::setlocale(LC_CTYPE, "")) {
        codeset = nl_langinfo(CODESET);
        return std::strcmp(codeset, "UTF-8") == 0 ? codificacao::utf8 : codificacao::latin1;
    }
    // A locale named but not installed still says what the terminal speaks,
    // in its name, taken as the C library would take it.
    codeset = "";
    for (const char* variavel : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* valor = std::getenv(variavel);
        if (valor && *valor) {
            codeset = valor;
            break;
        }
    }
    std::string nome(codeset);
    for (char& c : nome)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool utf8 = nome.find(".utf-8") != std::string::npos || nome.find(".utf8") != std::string::npos;
    return utf8 ? codificacao::utf8 : codificacao::latin1;
}

std::size_t caractere_utf8(const char* p, const char* fim)
{
    utf8 u;
    const char* q = p;
    do {
        if (q == fim)
            return 0;
        le_byte(u, static_cast<unsigned char>(*q++));
    } while (!u.invalido && u.faltam > 0);
    return u.invalido || u.letras == 0 ? 0 : static_cast<std::size_t>(q - p);
}

bool para_latin1(conversor& c, const char* p, std::size_t n, char* destino, std::size_t cabe,
                 std::size_t& escritos)
{
    auto b = [p](std::size_t i) { return static_cast<unsigned char>(p[i]); };
    // The letters of ISO-8859-1 take two bytes in UTF-8, led by C2 or C3.
    if (n == 2 && b(0) <= 0xC3) {
        if (cabe == 0)
            return false;
        destino[0] = static_cast<char>((b(0) & 0x03) << 6 | (b(1) & 0x3F));
        escritos = 1;
        return true;
    }
    static std::string grafia;
    if (!converte(c, std::string_view(p, n), grafia))
        grafia.assign(1, '?');
    if (grafia.size() > cabe)
        return false;
    escritos = grafia.copy(destino, grafia.size());
    return true;
}

void para_o_terminal(conversor& c, std::string_view texto, bool utf8, std::string& destino)
{
    const char* p = texto.data();
    const char* fim = p + texto.size();
    const bool em_utf8 = codificacao_do_terminal == codificacao::utf8;
    while (p < fim) {
        auto b = static_cast<unsigned char>(*p);
        std::size_t n = b < 0x80 || !utf8 ? 0 : caractere_utf8(p, fim);
        if (n == 0) {
            if (em_utf8)
                latin1_para_utf8(std::string_view(p, 1), destino);
            else
                destino += *p;
            ++p;
            continue;
        }
        if (em_utf8) {
            destino.append(p, n);
        } else {
            char grafia[64];
            std::size_t k = 0;
            para_latin1(c, p, n, grafia, sizeof grafia, k);
            destino.append(grafia, k);
        }
        p += n;
    }
}

namespace {

// The end of a line, at its line feed: its bytes above 0x7F, if any, told
// for UTF-8.
void fecha_linha_examinada(exame_da_lista& x, std::uint64_t line_feed)
{
    if (x.em_linha && !x.comentario && x.alta) {
        if (valido(x.u) && x.u.letras > 0) {
            x.decidida = true;
        } else if (!x.latin1) {
            x.latin1 = true;
            x.duvida = line_feed;
        }
    }
    x.em_linha = x.cardinal = x.comentario = x.alta = false;
    x.u = utf8{};
}

// Feeds the bytes [p, fim) of a line that is no comment to its UTF-8 check,
// eight at a time while they are ASCII and no character is open.
void confere_linha(exame_da_lista& x, const char* p, const char* fim)
{
    constexpr std::uint64_t ALTOS = 0x8080808080808080ULL;
    while (p < fim) {
        if (x.u.faltam == 0) {
            std::uint64_t w;
            while (fim - p >= 8 && (std::memcpy(&w, p, 8), (w & ALTOS) == 0))
                p += 8;
            while (p < fim && static_cast<unsigned char>(*p) < 0x80)
                ++p;
            if (p == fim)
                return;
        }
        x.alta = x.alta || static_cast<unsigned char>(*p) >= 0x80;
        le_byte(x.u, static_cast<unsigned char>(*p++));
        if (x.u.invalido)
            return;  // the line is settled: not UTF-8
    }
}

}  // namespace

void examina(exame_da_lista& x, const char* p, const char* fim)
{
    const char* inicio = p;
    const std::uint64_t base = x.lidos;
    x.lidos += static_cast<std::uint64_t>(fim - p);
    while (p < fim && !x.decidida) {
        const char* nl =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(fim - p)));
        const char* fim_da_linha = nl ? nl : fim;
        if (!x.em_linha) {
            // Blanks are ASCII and separate nothing yet.
            while (p < fim_da_linha && espaco(static_cast<unsigned char>(*p)))
                ++p;
            if (p < fim_da_linha) {
                x.em_linha = true;
                x.cardinal = *p == '#';
                p += x.cardinal;
            }
        }
        // A comment is # with a space after it, or alone: #word is a key.
        if (x.cardinal && p < fim_da_linha) {
            x.comentario = *p == ' ';
            x.cardinal = false;
        }
        if (x.em_linha && !x.comentario && !x.u.invalido)
            confere_linha(x, p, fim_da_linha);
        if (!nl)
            return;
        fecha_linha_examinada(x, base + static_cast<std::uint64_t>(nl - inicio));
        p = nl + 1;
    }
}

codificacao conclui(exame_da_lista& x)
{
    fecha_linha_examinada(x, x.lidos);  // the end of the list ends the line
    if (x.decidida)
        return codificacao::utf8;
    return x.latin1 ? codificacao::latin1 : codificacao::ascii;
}

void abre_leitor(leitor_de_lista& l, int fd)
{
    if (l.transbordo >= 0)
        ::close(l.transbordo);  // a list given up before its end
    l = leitor_de_lista{};
    l.fd = fd;
    struct stat st;
    l.inicio = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::lseek(fd, 0, SEEK_CUR) : -1;
}

namespace {

// Bytes held past this go to a temporary file, so that a list read only once
// costs memory only up to here however long it leaves its encoding open.
constexpr std::size_t RETIDOS = 8 << 20;

// Settles the encoding of a regular file from where x has read to, reading
// ahead with pread, fd's offset left alone; returns false, errno set, if a
// read fails.
bool le_adiante(leitor_de_lista& l)
{
    static char bloco[1 << 16];
    exame_da_lista x = l.x;
    off_t de = l.inicio + static_cast<off_t>(x.lidos);
    while (!x.decidida) {
        ssize_t r = ::pread(l.fd, bloco, sizeof bloco, de);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;
        if (r == 0)
            break;
        de += r;
        examina(x, bloco, bloco + r);
    }
    l.cod = conclui(x);
    l.sabida = true;
    return true;
}

// Appends n bytes to the temporary file; returns false, errno set, if they
// cannot all be written.
bool acrescenta(leitor_de_lista& l, const char* p, std::size_t n)
{
    while (n > 0) {
        ssize_t w = ::pwrite(l.transbordo, p, n, l.transbordados);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (w == 0)
                errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
        l.transbordados += w;
    }
    return true;
}

// How many of the bytes held may be given out: all, but for the line feed
// of a line that leaves the encoding open and what follows it while it is
// open; what a line holds before its line feed does not close it.
std::size_t prontos(const leitor_de_lista& l)
{
    std::size_t todos = l.guardados.size() - l.dados;
    if (l.sabida || l.x.decidida || !l.x.latin1)
        return todos;
    // guardados ends where x has read to.
    std::uint64_t desde = l.x.lidos - todos;
    return static_cast<std::size_t>(l.x.duvida > desde ? l.x.duvida - desde : 0);
}

// Moves the bytes held to a temporary file in TMPDIR (or /tmp), nameless so
// that it goes with the process however it ends, where those read after them
// go too until the encoding is known; without one they stay in memory.
// Returns false, errno set, if they cannot be written there.
bool transborda(leitor_de_lista& l)
{
    const char* pasta = std::getenv("TMPDIR");
    l.transbordo = ::open(pasta && *pasta ? pasta : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (l.transbordo < 0)
        return true;
    if (!acrescenta(l, l.guardados.data() + l.dados, l.guardados.size() - l.dados))
        return false;
    std::string().swap(l.guardados);
    l.dados = 0;
    return true;
}

}  // namespace

ssize_t le_lista(leitor_de_lista& l, char* buf, std::size_t tamanho, std::size_t minimo)
{
    std::size_t n = 0;
    for (;;) {
        // What went to the temporary file comes first, once it may.
        if (l.transbordo >= 0 && (l.sabida || l.x.decidida)) {
            if (l.devolvidos < l.transbordados) {
                auto falta = static_cast<std::size_t>(l.transbordados - l.devolvidos);
                ssize_t r =
                    ::pread(l.transbordo, buf + n, std::min(tamanho - n, falta), l.devolvidos);
                if (r < 0 && errno == EINTR)
                    continue;
                if (r <= 0) {
                    if (r == 0)
                        errno = EIO;
                    return -1;
                }
                l.devolvidos += r;
                n += static_cast<std::size_t>(r);
                if (n >= minimo || n == tamanho)
                    return static_cast<ssize_t>(n);
                continue;
            }
            ::close(l.transbordo);
            l.transbordo = -1;
        }
        std::size_t k = std::min(tamanho - n, prontos(l));
        std::memcpy(buf + n, l.guardados.data() + l.dados, k);
        l.dados += k;
        n += k;
        if (l.dados == l.guardados.size() && l.dados > 0) {
            std::string().swap(l.guardados);  // a held list may have been large
            l.dados = 0;
        }
        if (n == 0 && l.acabou && l.erro != 0 && prontos(l) == 0) {
            errno = l.erro;
            return -1;
        }
        if (n >= minimo || n == tamanho || l.acabou)
            return static_cast<ssize_t>(n);
        // A list already known is read straight into buf.
        bool direto = l.sabida || l.x.decidida;
        char* destino = direto ? buf + n : nullptr;
        static char bloco[1 << 16];
        ssize_t r = ::read(l.fd, direto ? destino : bloco, direto ? tamanho - n : sizeof bloco);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            // What came before the failure is still given, and the failure
            // after it; the list ends there.
            l.erro = errno;
            l.acabou = true;
            if (!l.sabida) {
                l.cod = conclui(l.x);
                l.sabida = true;
            }
            continue;
        }
        if (r == 0) {
            l.acabou = true;
            if (!l.sabida) {
                l.cod = conclui(l.x);
                l.sabida = true;
            }
            continue;
        }
        if (direto) {
            n += static_cast<std::size_t>(r);
            continue;
        }
        if (l.transbordo < 0)
            l.guardados.append(bloco, static_cast<std::size_t>(r));
        else if (!acrescenta(l, bloco, static_cast<std::size_t>(r)))
            return -1;
        examina(l.x, bloco, bloco + r);
        // A line that leaves the question open: a file can answer it now,
        // and what a pipe holds past a point goes to disk.
        bool aberta = l.x.latin1 && !l.x.decidida;
        if (aberta && l.inicio >= 0 && !le_adiante(l))
            return -1;
        if (aberta && l.inicio < 0 && l.transbordo < 0 && l.guardados.size() - l.dados > RETIDOS &&
            !transborda(l))
            return -1;
    }
}
