#include "carrega/listas.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "carrega/mensagens.hpp"
#include "map/antevisao.hpp"

namespace {

// Refused lines reported one by one, per list; the rest are counted.
constexpr std::uint64_t MOSTRADAS = 40;
// How much of a refused line its report quotes.
constexpr std::size_t CITACAO = 100;
// How much of a word is kept: more than any word that can fit, converted or
// not; a longer one is only measured.
constexpr std::size_t GUARDADA = 1024;
// Line numbers kept for the refusal of a save over the list.
constexpr std::size_t PERDIDAS = 20;

// The program's blanks: space, \t, \n, \v, \f, \r and NUL.
bool branco(unsigned char c)
{
    return c <= ' ' && (c == ' ' || (c >= '\t' && c <= '\r') || c == '\0');
}

struct palavra_lida {
    std::string bytes;  // the first GUARDADA
    std::uint64_t tamanho = 0;
    bool alta = false;  // holds a byte of 0x80 or more
};

// The line being read, taken piece by piece as the blocks of the list come.
struct linha {
    std::uint64_t numero = 1;
    bool vazia = true;     // no byte yet
    bool comecou = false;  // a visible byte was seen
    bool comentario = false;
    bool em_palavra = false;
    std::uint64_t palavras = 0;
    std::array<palavra_lida, 2> w;
    std::string citacao;  // from the first visible byte, at most CITACAO
    bool cortada = false;
    utf8 u;
};

void recomeca(linha& l)
{
    ++l.numero;
    l.vazia = true;
    l.comecou = l.comentario = l.em_palavra = false;
    l.palavras = 0;
    for (auto& w : l.w) {
        w.bytes.clear();
        w.tamanho = 0;
        w.alta = false;
    }
    l.citacao.clear();
    l.cortada = false;
    l.u = utf8{};
}

void cita(linha& l, const char* p, std::size_t n)
{
    std::size_t cabe = CITACAO - l.citacao.size();
    if (n > cabe) {
        l.cortada = true;
        n = cabe;
    }
    l.citacao.append(p, n);
}

// Feeds the bytes [p, fim) to the line's UTF-8 check: only those of 0x80
// or more, or any while a character is still open.
void confere_utf8(linha& l, const char* p, const char* fim)
{
    for (; p < fim; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80 || l.u.faltam > 0)
            le_byte(l.u, c);
    }
}

// Takes the bytes [p, fim) of the line, with no line feed among them.
void alimenta(linha& l, const char* p, const char* fim)
{
    if (p == fim)
        return;
    l.vazia = false;
    if (!l.comecou) {
        // Blanks are ASCII, and nothing came before them to leave a
        // character open.
        while (p < fim && branco(static_cast<unsigned char>(*p)))
            ++p;
        if (p == fim)
            return;
        l.comecou = true;
        l.comentario = *p == '#';
    }
    if (!l.cortada)
        cita(l, p, static_cast<std::size_t>(fim - p));
    if (l.comentario) {
        // Only its encoding still matters, for the hint on -u.
        confere_utf8(l, p, fim);
        return;
    }
    while (p < fim) {
        const char* q = p;
        if (branco(static_cast<unsigned char>(*p))) {
            while (q < fim && branco(static_cast<unsigned char>(*q)))
                ++q;
            confere_utf8(l, p, q);
            l.em_palavra = false;
            p = q;
            continue;
        }
        if (!l.em_palavra) {
            l.em_palavra = true;
            ++l.palavras;
        }
        // The rest of the word in this piece, at once.
        bool alta = false;
        while (q < fim && !branco(static_cast<unsigned char>(*q))) {
            auto d = static_cast<unsigned char>(*q);
            if (d >= 0x80 || l.u.faltam > 0) {
                alta = alta || d >= 0x80;
                le_byte(l.u, d);
            }
            ++q;
        }
        auto n = static_cast<std::size_t>(q - p);
        if (l.palavras <= 2) {
            palavra_lida& w = l.w[l.palavras - 1];
            w.tamanho += n;
            w.alta = w.alta || alta;
            if (w.bytes.size() < GUARDADA)
                w.bytes.append(p, std::min(n, GUARDADA - w.bytes.size()));
        }
        p = q;
    }
}

// A good line held back, and what its report needs if its key is taken.
struct pendente {
    tipo_elem e;
    std::uint64_t numero;
    std::string citacao;
    bool cortada;
};

struct leitura {
    const char* nome;
    conversor* conv;
    bool anota;
    tipo_mapa* mapa;
    relato_lista& r;
    std::uint64_t nao_utf8 = 0;  // lines refused as such, under -u
    bool lista_utf8 = true;      // every line so far is UTF-8
    std::uint64_t letras = 0;    // characters of more than one byte
    std::string convertida[2];
    std::string motivo;
    // Good lines held back to walk the map ahead for their keys all at once,
    // by the dialogue's schedule, a line a step.
    antevisao_agenda agenda;
    std::array<pendente, ANTEVISAO_CHAVES> lote;
    int pendentes = 0;
};

void perde(leitura& lr, std::uint64_t numero)
{
    if (!lr.anota)
        return;
    if (lr.r.perdidas.size() < PERDIDAS)
        lr.r.perdidas.push_back(numero);
    ++lr.r.total_perdidas;
}

// The quoted line as it stands, trailing blanks off, and any other control
// byte shown as ?, so that the report stays one line on the screen.
std::string citacao(std::string_view bruta, bool cortada)
{
    std::string s(bruta);
    if (!cortada)
        while (!s.empty() && branco(static_cast<unsigned char>(s.back())))
            s.pop_back();
    else
        while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80)
            s.pop_back();  // a character cut in two
    for (char& c : s)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
            c = '?';
    return s;
}

void recusa(leitura& lr, std::uint64_t numero, std::string_view bruta, bool cortada)
{
    if (lr.r.ignoradas < MOSTRADAS)
        msg::linha_ignorada(lr.nome, numero, lr.motivo, citacao(bruta, cortada), cortada);
    ++lr.r.ignoradas;
    perde(lr, numero);
}

// Stores the element of a good line; the first of a repeated key stays, and
// the report says what it holds, in the list's encoding.
void insere(leitura& lr, const tipo_elem& e, std::uint64_t numero, std::string_view bruta,
            bool cortada)
{
    if (insert(e, lr.mapa)) {
        ++lr.r.entradas;
        return;
    }
    if (lr.r.ignoradas < MOSTRADAS) {
        auto antes = search(e.chave, lr.mapa);
        std::string informacao;
        if (lr.conv)
            latin1_para_utf8(antes->informacao, informacao);
        else
            informacao = antes->informacao;
        lr.motivo = msg::repetida(informacao);
    }
    recusa(lr, numero, bruta, cortada);
}

// Stores the lines held back, in their order, after walking ahead for them.
void descarrega_lote(leitura& lr)
{
    if (lr.pendentes == 0)
        return;
    std::array<const char*, ANTEVISAO_CHAVES> chaves;
    const auto n = static_cast<std::size_t>(lr.pendentes);
    for (std::size_t i = 0; i < n; ++i)
        chaves[i] = lr.lote[i].e.chave;
    antevisao_aquece(lr.agenda, chaves.data(), lr.pendentes, lr.pendentes, lr.mapa);
    for (std::size_t i = 0; i < n; ++i) {
        const pendente& p = lr.lote[i];
        antevisao_passo(lr.agenda);
        insere(lr, p.e, p.numero, p.citacao, p.cortada);
    }
    lr.pendentes = 0;
}

// A good line: stored at once while the map fits the cache, else held back.
void guarda(leitura& lr, const tipo_elem& e, std::uint64_t numero, std::string_view bruta,
            bool cortada)
{
    if (lr.pendentes == 0 && !antevisao_devida(lr.agenda, lr.mapa)) {
        antevisao_passo(lr.agenda);
        insere(lr, e, numero, bruta, cortada);
        return;
    }
    pendente& p = lr.lote[static_cast<std::size_t>(lr.pendentes++)];
    p.e = e;
    p.numero = numero;
    p.citacao = bruta;
    p.cortada = cortada;
    if (static_cast<std::size_t>(lr.pendentes) == lr.lote.size())
        descarrega_lote(lr);
}

bool tem_branco(std::string_view s)
{
    for (char c : s)
        if (branco(static_cast<unsigned char>(c)))
            return true;
    return false;
}

// Gives each word as stored: converted under -u when it holds a byte of
// 0x80 or more; returns false with the reason set if it cannot be.
bool prepara_palavras(leitura& lr, const linha& l, std::string_view (&final)[2])
{
    for (int i = 0; i < 2; ++i) {
        const palavra_lida& w = l.w[i];
        final[i] = w.bytes;
        if (!lr.conv || !w.alta || w.tamanho > GUARDADA)
            continue;
        if (!converte(*lr.conv, w.bytes, lr.convertida[i])) {
            lr.motivo = msg::nao_converte();
            return false;
        }
        if (tem_branco(lr.convertida[i])) {
            lr.motivo = msg::converte_em_palavras();
            return false;
        }
        final[i] = lr.convertida[i];
    }
    return true;
}

std::uint64_t tamanho(const palavra_lida& w, std::string_view final)
{
    return w.tamanho > GUARDADA ? w.tamanho : final.size();
}

void fecha_linha(leitura& lr, linha& l)
{
    if (!valido(l.u))
        lr.lista_utf8 = false;
    lr.letras += l.u.letras;
    if (!l.comecou)
        return;
    // Whatever is reported or noted now comes after the lines held back.
    if (l.comentario || l.palavras != 2 || (lr.conv && !valido(l.u)))
        descarrega_lote(lr);
    if (l.comentario) {
        perde(lr, l.numero);
        return;
    }
    if (l.palavras != 2) {
        lr.motivo = msg::palavras(l.palavras);
        recusa(lr, l.numero, l.citacao, l.cortada);
        return;
    }
    if (lr.conv && !valido(l.u)) {
        ++lr.nao_utf8;
        lr.motivo = msg::nao_utf8();
        recusa(lr, l.numero, l.citacao, l.cortada);
        return;
    }
    std::string_view final[2];
    bool boa = prepara_palavras(lr, l, final);
    for (int i = 0; boa && i < 2; ++i) {
        std::uint64_t n = tamanho(l.w[i], final[i]);
        if (n > PALAVRA_MAX) {
            lr.motivo = msg::longa(i == 0, n);
            boa = false;
        }
    }
    if (!boa) {
        descarrega_lote(lr);
        recusa(lr, l.numero, l.citacao, l.cortada);
        return;
    }
    tipo_elem e{};
    std::memcpy(e.chave, final[0].data(), final[0].size());
    std::memcpy(e.informacao, final[1].data(), final[1].size());
    guarda(lr, e, l.numero, l.citacao, l.cortada);
}

// The first blank in [p, fim), or fim; or fim too if a byte of 0x80 or more
// comes first, with alta set.
const char* fim_ascii(const char* p, const char* fim, bool& alta)
{
    for (; p < fim; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            alta = true;
            return fim;
        }
        if (branco(c))
            break;
    }
    return p;
}

const char* pula_brancos(const char* p, const char* fim)
{
    while (p < fim && branco(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// The common line whole in the block: blank, or two words of ASCII that fit.
// Returns false, having done nothing, for any other, which the piece by piece
// reading then takes.
bool linha_simples(leitura& lr, const linha& l, const char* p, const char* fim)
{
    const char* a = pula_brancos(p, fim);
    if (a == fim)
        return true;
    bool alta = false;
    const char* b = fim_ascii(a, fim, alta);
    const char* c = pula_brancos(b, fim);
    const char* d = fim_ascii(c, fim, alta);
    const char* f = pula_brancos(d, fim);
    auto n1 = static_cast<std::size_t>(b - a);
    auto n2 = static_cast<std::size_t>(d - c);
    if (alta || *a == '#' || c == fim || f != fim || n1 > PALAVRA_MAX || n2 > PALAVRA_MAX)
        return false;
    tipo_elem e{};
    std::memcpy(e.chave, a, n1);
    std::memcpy(e.informacao, c, n2);
    auto n = static_cast<std::size_t>(d - a);
    guarda(lr, e, l.numero, std::string_view(a, std::min(n, CITACAO)), n > CITACAO);
    return true;
}

// Reads into buf until it holds at least minimo bytes or the list ends;
// returns how many it holds, or -1 with errno set.
ssize_t le(int fd, char* buf, std::size_t tamanho, std::size_t minimo)
{
    std::size_t n = 0;
    while (n < minimo) {
        ssize_t r = ::read(fd, buf + n, tamanho - n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        n += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(n);
}

}  // namespace

void carrega_lista(const char* nome, int fd, conversor* conv, bool anota_perdidas, tipo_mapa* mapa,
                   relato_lista& r)
{
    static char buf[1 << 16];
    leitura lr{nome,
               conv,
               anota_perdidas,
               mapa,
               r,
               0,
               true,
               0,
               {},
               {},
               antevisao_agenda{antevisao::automatica, 0},
               {},
               0};
    static linha l;
    l = linha{};
    struct stat st;
    std::uint64_t total =
        fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    std::uint64_t lidos = 0;

    // The first bytes tell the encoding: enough of them are read to see it.
    ssize_t n = le(fd, buf, sizeof buf, 4);
    std::size_t pula = 0;
    if (n > 0) {
        switch (examina_inicio(buf, static_cast<std::size_t>(n))) {
        case inicio::utf16:
            msg::lista_utf16(nome);
            r.falhou = true;
            return;
        case inicio::bom_utf8:
            pula = TAMANHO_BOM;
            break;
        case inicio::texto:
            break;
        }
    }
    while (n > 0) {
        lidos += static_cast<std::uint64_t>(n);
        const char* p = buf + pula;
        const char* fim = buf + n;
        pula = 0;
        while (const char* nl = static_cast<const char*>(
                   std::memchr(p, '\n', static_cast<std::size_t>(fim - p)))) {
            if (l.vazia && linha_simples(lr, l, p, nl)) {
                ++l.numero;
            } else {
                alimenta(l, p, nl);
                fecha_linha(lr, l);
                recomeca(l);
            }
            p = nl + 1;
        }
        alimenta(l, p, fim);
        progresso(nome, l.numero - 1, lidos, total);
        n = le(fd, buf, sizeof buf, 1);
    }
    if (n < 0) {
        msg::erro_de_leitura(nome, l.numero, errno);
        r.falhou = true;
    } else if (!l.vazia) {
        fecha_linha(lr, l);  // the last line, without its line feed
    }
    descarrega_lote(lr);

    if (lr.nao_utf8 > 0)
        msg::dica_sem_u(nome, lr.nao_utf8);
    else if (!conv && lr.lista_utf8 && lr.letras > 0)
        msg::dica_com_u(nome);
    msg::resumo(nome, r.entradas, r.ignoradas, std::min(r.ignoradas, MOSTRADAS));
    if (!r.falhou && r.entradas == 0 && r.ignoradas > 0) {
        msg::nada_carregado(nome);
        r.falhou = true;
    }
}

void conclui_carga(tipo_mapa* mapa)
{
    EquilibraArvore(mapa->arvore);
}
