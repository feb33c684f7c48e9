#include "carrega/listas.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "carrega/mensagens.hpp"
#include "io/io.hpp"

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
    // The first word is # alone, and a space came right after it.
    bool cardinal_e_espaco = false;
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
    l.comecou = l.cardinal_e_espaco = l.em_palavra = false;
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
        // Only a visible byte past the quote cuts it: trailing blanks are no
        // part of the line's report.
        for (const char* q = p + cabe; q < p + n && !l.cortada; ++q)
            l.cortada = !espaco(static_cast<unsigned char>(*q));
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
        while (p < fim && espaco(static_cast<unsigned char>(*p)))
            ++p;
        if (p == fim)
            return;
        l.comecou = true;
    }
    if (!l.cortada)
        cita(l, p, static_cast<std::size_t>(fim - p));
    while (p < fim) {
        const char* q = p;
        if (espaco(static_cast<unsigned char>(*p))) {
            if (l.em_palavra && l.palavras == 1 && l.w[0].tamanho == 1 && l.w[0].bytes[0] == '#')
                l.cardinal_e_espaco = *p == ' ';
            while (q < fim && espaco(static_cast<unsigned char>(*q)))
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
        while (q < fim && !espaco(static_cast<unsigned char>(*q))) {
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

// The good lines of every list of the run, on their way to the map.  While
// every key comes above the one before (a saved glossary, a sorted list),
// none can be a repeat, and each goes straight into the map, a chain that
// the fingers extend in a step and conclui_carga relinks balanced.  From the
// first key that does not, the lines are gathered instead, the map's among
// them, for conclui_carga to build the tree from at once in key order: each
// entry is its key and its information, each with its NUL, in blocks that
// never move, and a table of the keys tells a repeat at once, as the map
// would.
struct reunidas {
    bool em_ordem = true;
    char ultima[PALAVRA_MAX + 1] = {};  // the highest key, while em_ordem
    std::vector<std::unique_ptr<char[]>> blocos;
    char* livre = nullptr;  // in the last block
    std::size_t resta = 0;  // bytes left there
    std::vector<const char*> entradas;
    // Open addressing, linear probing: the key's hash in the high half, its
    // entry's index plus 1 in the low, 0 for a free slot.
    std::vector<std::uint64_t> tabela;
};

reunidas reuniao;

// A block holds thousands of entries; an entry takes at most 60 bytes.
constexpr std::size_t BLOCO = std::size_t{1} << 20;

std::uint32_t espalha(const char* chave)
{
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (const auto* p = reinterpret_cast<const unsigned char*>(chave); *p; ++p)
        h = (h ^ *p) * 16777619u;
    return h;
}

// The slot where the key is, or the free one where it would go.
std::uint64_t& vaga(std::vector<std::uint64_t>& tabela, std::uint32_t h, const char* chave)
{
    const std::size_t mascara = tabela.size() - 1;
    for (std::size_t i = h & mascara;; i = (i + 1) & mascara) {
        std::uint64_t v = tabela[i];
        if (v == 0)
            return tabela[i];
        if (v >> 32 == h && std::strcmp(reuniao.entradas[(v & 0xFFFFFFFFu) - 1], chave) == 0)
            return tabela[i];
    }
}

void poe(std::vector<std::uint64_t>& tabela, std::uint64_t v)
{
    const std::size_t mascara = tabela.size() - 1;
    std::size_t i = (v >> 32) & mascara;
    while (tabela[i] != 0)
        i = (i + 1) & mascara;
    tabela[i] = v;
}

// Twice the size, each entry where its hash takes it now; or, the first
// time, every entry gathered so far.
void dobra_tabela()
{
    std::size_t n = 1024;
    while (n < 4 * (reuniao.entradas.size() + 1))
        n *= 2;
    std::vector<std::uint64_t> nova(std::max(n, reuniao.tabela.size() * 2));
    if (reuniao.tabela.empty()) {
        for (std::size_t i = 0; i < reuniao.entradas.size(); ++i)
            poe(nova, static_cast<std::uint64_t>(espalha(reuniao.entradas[i])) << 32 | (i + 1));
    }
    for (std::uint64_t v : reuniao.tabela)
        if (v != 0)
            poe(nova, v);
    reuniao.tabela.swap(nova);
}

void guarda_entrada(const tipo_elem& e)
{
    const std::size_t nc = std::strlen(e.chave) + 1;
    const std::size_t ni = std::strlen(e.informacao) + 1;
    if (reuniao.resta < nc + ni) {
        reuniao.blocos.push_back(std::make_unique<char[]>(BLOCO));
        reuniao.livre = reuniao.blocos.back().get();
        reuniao.resta = BLOCO;
    }
    char* p = reuniao.livre;
    std::memcpy(p, e.chave, nc);
    std::memcpy(p + nc, e.informacao, ni);
    reuniao.livre += nc + ni;
    reuniao.resta -= nc + ni;
    reuniao.entradas.push_back(p);
}

void guarda_do_mapa(const tipo_elem& e, void*)
{
    guarda_entrada(e);
}

// The chain built so far becomes entries, in its order, and leaves the map
// empty: its lowest key stands at its root, so each removal is a step.
void passa_a_reunir(tipo_mapa* mapa)
{
    reuniao.em_ordem = false;
    Percorre(guarda_do_mapa, nullptr, mapa);
    for (const char* chave : reuniao.entradas)
        Remove(chave, mapa);
    dobra_tabela();
}

// Stores or gathers the element and returns null, or returns the entry or
// the element that holds its key already and changes nothing.
const char* reune(const tipo_elem& e, tipo_mapa* mapa)
{
    if (reuniao.em_ordem) {
        // Both keys are padded with NULs to their width, so that the whole
        // fields compare as the keys do.
        if (reuniao.ultima[0] == '\0' || std::memcmp(reuniao.ultima, e.chave, sizeof e.chave) < 0) {
            insert(e, mapa);
            std::memcpy(reuniao.ultima, e.chave, sizeof e.chave);
            return nullptr;
        }
        passa_a_reunir(mapa);
    }
    if (2 * (reuniao.entradas.size() + 1) > reuniao.tabela.size())
        dobra_tabela();
    const std::uint32_t h = espalha(e.chave);
    std::uint64_t& v = vaga(reuniao.tabela, h, e.chave);
    if (v != 0)
        return reuniao.entradas[(v & 0xFFFFFFFFu) - 1];
    guarda_entrada(e);
    v = static_cast<std::uint64_t>(h) << 32 | reuniao.entradas.size();
    return nullptr;
}

struct leitura {
    const char* nome;
    conversor* conv;
    bool anota;
    tipo_mapa* mapa;
    relato_lista& r;
    bool utf8 = false;  // the list is UTF-8: its words are converted
    std::string convertida[2] = {};
    std::string motivo = {};
    std::uint64_t ultima_perdida = 0;  // a line changed and then refused is one
    std::string de_volta = {};         // a converted word back in UTF-8
};

void perde(leitura& lr, std::uint64_t numero)
{
    if (!lr.anota || numero == lr.ultima_perdida)
        return;
    lr.ultima_perdida = numero;
    if (lr.r.perdidas.size() < PERDIDAS)
        lr.r.perdidas.push_back(numero);
    ++lr.r.total_perdidas;
}

// The length of the valid UTF-8 character of more than one byte that starts
// at s[i], or 0.
std::size_t letra_utf8(std::string_view s, std::size_t i)
{
    if (static_cast<unsigned char>(s[i]) < 0x80)
        return 0;
    utf8 u;
    std::size_t j = i;
    do
        le_byte(u, static_cast<unsigned char>(s[j++]));
    while (j < s.size() && u.faltam > 0 && !u.invalido);
    return valido(u) ? j - i : 0;
}

// The end of s without a UTF-8 character that the cut at its end left
// unfinished.
std::size_t sem_letra_partida(std::string_view s)
{
    for (std::size_t k = 1; k <= 3 && k <= s.size(); ++k) {
        auto c = static_cast<unsigned char>(s[s.size() - k]);
        if ((c & 0xC0) == 0x80)
            continue;
        std::size_t precisa = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return precisa > k ? s.size() - k : s.size();
    }
    return s.size();
}

// The quoted line as it stands, trailing blanks off, and any other control
// byte, C1 controls and their UTF-8 forms included, shown as ?, so that the
// report stays one line on the screen and sends the terminal no command.
std::string citacao(std::string_view bruta, bool cortada)
{
    std::string_view s = bruta;
    if (!cortada)
        while (!s.empty() && espaco(static_cast<unsigned char>(s.back())))
            s.remove_suffix(1);
    else
        s = s.substr(0, sem_letra_partida(s));
    std::string q;
    q.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (std::size_t n = letra_utf8(s, i)) {
            bool c1 = c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0;
            q.append(c1 ? std::string_view("?") : s.substr(i, n));
            i += n;
            continue;
        }
        bool controle = (c < 0x20 && c != '\t') || (c >= 0x7F && c < 0xA0);
        q += controle ? '?' : static_cast<char>(c);
        ++i;
    }
    return q;
}

void recusa(leitura& lr, std::uint64_t numero, std::string_view bruta, bool cortada)
{
    if (lr.r.ignoradas < MOSTRADAS) {
        std::string vista;
        para_o_terminal(*lr.conv, citacao(bruta, cortada), lr.utf8, vista);
        msg::linha_ignorada(lr.nome, numero, lr.motivo, vista, cortada);
    }
    ++lr.r.ignoradas;
    perde(lr, numero);
}

// Takes the element of a good line; the first of a repeated key stays, and
// the report says what it holds, in the terminal's encoding.
void insere(leitura& lr, const tipo_elem& e, std::uint64_t numero, std::string_view bruta,
            bool cortada)
{
    const char* antes = reune(e, lr.mapa);
    if (!antes) {
        ++lr.r.entradas;
        return;
    }
    if (lr.r.ignoradas < MOSTRADAS) {
        const char* informacao_antes = antes + std::strlen(antes) + 1;
        std::string informacao;
        if (codificacao_do_terminal == codificacao::utf8)
            latin1_para_utf8(informacao_antes, informacao);
        else
            informacao = informacao_antes;
        lr.motivo = msg::repetida(informacao);
    }
    recusa(lr, numero, bruta, cortada);
}

// A line refused for its form or its encoding, which "nothing loaded"
// counts, unlike a repeated key.
void recusa_forma(leitura& lr, const linha& l)
{
    ++lr.r.mal_formadas;
    recusa(lr, l.numero, l.citacao, l.cortada);
}

bool tem_branco(std::string_view s)
{
    for (char c : s)
        if (espaco(static_cast<unsigned char>(c)))
            return true;
    return false;
}

// Returns true if the ISO-8859-1 text, back in UTF-8, is the original: the
// comparison made as the bytes come, with nothing built.
bool volta_igual(std::string_view latin1, std::string_view original)
{
    std::size_t j = 0;
    for (char ch : latin1) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            if (j >= original.size() || original[j] != ch)
                return false;
            ++j;
            continue;
        }
        if (j + 1 >= original.size() ||
            static_cast<unsigned char>(original[j]) != (0xC0 | (c >> 6)) ||
            static_cast<unsigned char>(original[j + 1]) != (0x80 | (c & 0x3F)))
            return false;
        j += 2;
    }
    return j == original.size();
}

// Gives each word as stored: converted from UTF-8 when it holds a byte of
// 0x80 or more; returns false with the reason set if it cannot be.  mudou
// tells whether the conversion lost anything of the words.
bool prepara_palavras(leitura& lr, const linha& l, std::string_view (&final)[2], bool& mudou)
{
    mudou = false;
    for (int i = 0; i < 2; ++i) {
        const palavra_lida& w = l.w[i];
        final[i] = w.bytes;
        if (!lr.utf8 || !w.alta || w.tamanho > GUARDADA)
            continue;
        if (!converte(*lr.conv, w.bytes, lr.convertida[i])) {
            lr.motivo = msg::nao_converte();
            return false;
        }
        if (tem_branco(lr.convertida[i])) {
            lr.motivo = msg::converte_em_palavras();
            return false;
        }
        // Zero-width characters alone spell nothing.
        if (lr.convertida[i].empty()) {
            lr.motivo = msg::vazia_na_conversao(i == 0);
            return false;
        }
        final[i] = lr.convertida[i];
        mudou = mudou || !volta_igual(final[i], w.bytes);
    }
    return true;
}

// Appends the UTF-8 text to destino in the terminal's encoding, a character
// that ISO-8859-1 lacks shown there as ?: the line as the list has it, not
// as the conversion would spell it.
void original_no_terminal(std::string_view texto, std::string& destino)
{
    if (codificacao_do_terminal == codificacao::utf8) {
        destino += texto;
        return;
    }
    const char* p = texto.data();
    const char* fim = p + texto.size();
    while (p < fim) {
        std::size_t n = caractere_utf8(p, fim);
        auto b0 = static_cast<unsigned char>(p[0]);
        if (n == 2 && (b0 == 0xC2 || b0 == 0xC3))
            destino +=
                static_cast<char>(((b0 & 0x03) << 6) | (static_cast<unsigned char>(p[1]) & 0x3F));
        else
            destino += n > 0 ? '?' : *p;
        p += n > 0 ? n : 1;
    }
}

// Reports a line that the conversion changed, as it was and as it is
// stored; a save over the list would not give it back.
void relata_mudada(leitura& lr, const linha& l, const std::string_view (&final)[2])
{
    if (lr.r.mudadas < MOSTRADAS) {
        std::string original;
        original_no_terminal(citacao(l.citacao, l.cortada), original);
        if (l.cortada)
            original += "...";
        lr.de_volta.clear();
        latin1_para_utf8(final[0], lr.de_volta);
        lr.de_volta += ' ';
        latin1_para_utf8(final[1], lr.de_volta);
        std::string convertida;
        para_o_terminal(*lr.conv, citacao(lr.de_volta, false), true, convertida);
        msg::mudada(lr.nome, l.numero, original, convertida);
    }
    ++lr.r.mudadas;
    perde(lr, l.numero);
}

// The line is a comment: its first word is # alone, followed by a space or
// by nothing else.
bool comentario(const linha& l)
{
    return l.w[0].tamanho == 1 && l.w[0].bytes[0] == '#' &&
           (l.palavras == 1 || l.cardinal_e_espaco);
}

std::uint64_t tamanho(const palavra_lida& w, std::string_view final)
{
    return w.tamanho > GUARDADA ? w.tamanho : final.size();
}

void fecha_linha(leitura& lr, linha& l)
{
    if (!l.comecou)
        return;
    if (comentario(l)) {
        perde(lr, l.numero);
        return;
    }
    if (l.palavras != 2) {
        lr.motivo = msg::palavras(l.palavras);
        recusa_forma(lr, l);
        return;
    }
    if (lr.utf8 && !valido(l.u)) {
        lr.motivo = msg::nao_utf8();
        recusa_forma(lr, l);
        return;
    }
    std::string_view final[2];
    bool mudou = false;
    bool boa = prepara_palavras(lr, l, final, mudou);
    for (int i = 0; boa && i < 2; ++i) {
        std::uint64_t n = tamanho(l.w[i], final[i]);
        if (n > PALAVRA_MAX) {
            lr.motivo = msg::longa(i == 0, n);
            boa = false;
        }
    }
    if (!boa) {
        recusa_forma(lr, l);
        return;
    }
    if (mudou)
        relata_mudada(lr, l, final);
    tipo_elem e{};
    std::memcpy(e.chave, final[0].data(), final[0].size());
    std::memcpy(e.informacao, final[1].data(), final[1].size());
    insere(lr, e, l.numero, l.citacao, l.cortada);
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
        if (espaco(c))
            break;
    }
    return p;
}

const char* pula_brancos(const char* p, const char* fim)
{
    while (p < fim && espaco(static_cast<unsigned char>(*p)))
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
    if (alta || (*a == '#' && n1 == 1) || c == fim || f != fim || n1 > PALAVRA_MAX ||
        n2 > PALAVRA_MAX)
        return false;
    tipo_elem e{};
    std::memcpy(e.chave, a, n1);
    std::memcpy(e.informacao, c, n2);
    auto n = static_cast<std::size_t>(d - a);
    insere(lr, e, l.numero, std::string_view(a, std::min(n, CITACAO)), n > CITACAO);
    return true;
}

}  // namespace

void carrega_lista(const char* nome, int fd, conversor* conv, bool anota_perdidas, tipo_mapa* mapa,
                   relato_lista& r)
{
    static char buf[1 << 16];
    // Its lines are given out once the encoding is known for them.
    static leitor_de_lista f;
    abre_leitor(f, fd);
    leitura lr{.nome = nome, .conv = conv, .anota = anota_perdidas, .mapa = mapa, .r = r};
    static linha l;
    l = linha{};
    struct stat st;
    std::uint64_t total =
        fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    std::uint64_t lidos = 0;

    // The start tells the encoding, and whether this is text at all: a pipe
    // gives it in pieces, which are waited for up to the first line feed and
    // the byte after it (half of UTF-16's), at least four bytes, or, with no
    // line feed, the whole of what is examined.  A read that fails gives
    // what came before it first.
    static_assert(sizeof buf >= TAMANHO_EXAME);
    int erro = 0;
    std::size_t n = 0;
    for (std::size_t visto = 0; n < TAMANHO_EXAME;) {
        ssize_t lido = le_lista(f, buf + n, sizeof buf - n, 1);
        if (lido < 0)
            erro = errno;
        if (lido <= 0)
            break;
        n += static_cast<std::size_t>(lido);
        if (n >= 4 && visto + 1 < n && std::memchr(buf + visto, '\n', n - 1 - visto) != nullptr)
            break;
        visto = n >= 4 ? n - 1 : 0;
    }
    std::size_t pula = 0;
    if (n > 0) {
        switch (examina_inicio(buf, std::min(n, TAMANHO_EXAME))) {
        case inicio::utf16:
            msg::lista_utf16(nome);
            r.falhou = true;
            return;
        case inicio::nulos:
            msg::lista_nao_texto(nome);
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
        lr.utf8 = codificacao_lida(f) == codificacao::utf8;
        lidos += n;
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
        if (erro != 0)
            break;
        ssize_t lido = le_lista(f, buf, sizeof buf, 1);
        if (lido < 0)
            erro = errno;
        n = lido > 0 ? static_cast<std::size_t>(lido) : 0;
    }
    if (erro != 0) {
        msg::erro_de_leitura(nome, l.numero, erro);
        r.falhou = true;
    } else if (!l.vazia) {
        lr.utf8 = codificacao_lida(f) == codificacao::utf8;
        fecha_linha(lr, l);  // the last line, without its line feed
    }

    r.codificacao_lida = codificacao_lida(f);
    bool outra =
        r.codificacao_lida != codificacao::ascii && r.codificacao_lida != codificacao_do_terminal;
    msg::resumo(nome, r.entradas, r.ignoradas, std::min(r.ignoradas, MOSTRADAS),
                outra ? nome_da_codificacao(r.codificacao_lida) : "", r.mudadas,
                std::min(r.mudadas, MOSTRADAS));
    if (!r.falhou && r.entradas == 0 && r.mal_formadas > 0) {
        msg::nada_carregado(nome);
        r.falhou = true;
    }
}

namespace {

// An entry to sort: the first 8 bytes of its key, as a number that orders
// as the bytes do, and the entry.
struct a_ordenar {
    std::uint64_t prefixo;
    const char* entrada;
};

std::uint64_t prefixo(const char* chave)
{
    std::uint64_t x = 0;
    int i = 0;
    for (; i < 8 && chave[i]; ++i)
        x = x << 8 | static_cast<unsigned char>(chave[i]);
    return x << (8 * (8 - i));
}

// Sorts the entries by key, through records that compare in place for
// most pairs.
void ordena(std::vector<const char*>& entradas)
{
    std::vector<a_ordenar> ordem;
    ordem.reserve(entradas.size());
    for (const char* e : entradas)
        ordem.push_back({prefixo(e), e});
    // Keys are distinct, so two equal prefixes are each of 8 bytes or more.
    std::sort(ordem.begin(), ordem.end(), [](const a_ordenar& a, const a_ordenar& b) {
        if (a.prefixo != b.prefixo)
            return a.prefixo < b.prefixo;
        return std::strcmp(a.entrada + 8, b.entrada + 8) < 0;
    });
    for (std::size_t i = 0; i < ordem.size(); ++i)
        entradas[i] = ordem[i].entrada;
}

struct cursor {
    const char* const* proxima;
    const char* const* fim;
};

void proxima_entrada(tipo_elem& e, void* dados)
{
    auto& c = *static_cast<cursor*>(dados);
    // The entries lie in the order they were read: the ones a few places on
    // are asked for while this one is copied.
    constexpr std::ptrdiff_t ADIANTE = 8;
    if (c.fim - c.proxima > ADIANTE)
        __builtin_prefetch(c.proxima[ADIANTE]);
    const char* chave = *c.proxima++;
    const std::size_t nc = std::strlen(chave) + 1;
    e = tipo_elem{};
    std::memcpy(e.chave, chave, nc);
    std::strcpy(e.informacao, chave + nc);
}

}  // namespace

void conclui_carga(tipo_mapa* mapa)
{
    if (reuniao.em_ordem) {
        EquilibraArvore(mapa->arvore);
        reuniao = reunidas{};
        return;
    }
    // Each part is released as soon as it has served, so that the peak is
    // the tree, the entries and a pointer to each.
    std::vector<std::uint64_t>().swap(reuniao.tabela);
    std::vector<const char*>& entradas = reuniao.entradas;
    ordena(entradas);
    cursor c{entradas.data(), entradas.data() + entradas.size()};
    ConstroiArvore(mapa->arvore, static_cast<std::int32_t>(entradas.size()), proxima_entrada, &c);
    reuniao = reunidas{};
}

char separador(std::string_view chave)
{
    return chave == "#" ? '\t' : ' ';
}
