// Runs the whole dialogue in process on the fuzzer's bytes as standard input
// and checks, beyond the absence of a crash:
//  - the tree's invariants after the run (tests/tree_check.hpp);
//  - the output against a second, deliberately plain rendering of the same
//    dialogue over std::map, written from the texts and rules of the menu and
//    not from the program's code, byte for byte;
//  - each listing in the output on its own: keys in strictly ascending byte
//    order, each entry in its exact shape, the cycle's separator after it;
//  - every menu cycle that ends ends with the separator;
//  - the map's final contents against the plain rendering's;
//  - the same dialogue once more with the map walked ahead for the keys of
//    the commands that input holds, however small the map, again byte for
//    byte, the tree's invariants and contents too;
//  - the same dialogue once more through a file descriptor that claims to be
//    a terminal, its output again byte for byte.
// Any failure prints what differs and aborts, which libFuzzer reports as a
// crash and saves as an input to replay.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include "console/console.hpp"
#include "map/map.hpp"
#include "tests/textos.hpp"
#include "tests/tree_check.hpp"

namespace {

bool branco(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0;
}

bool digito(char c)
{
    return c >= '0' && c <= '9';
}

// The plain rendering: a cursor over the input and a std::map.
struct modelo {
    std::string_view in;
    std::size_t pos = 0;
    std::string out;
    std::map<std::string, std::string> mapa;

    void pula()
    {
        while (pos < in.size() && branco(static_cast<unsigned char>(in[pos])))
            ++pos;
    }
    std::size_t fim_da_palavra() const
    {
        std::size_t p = pos;
        while (p < in.size() && !branco(static_cast<unsigned char>(in[p])))
            ++p;
        return p;
    }
};

enum class resposta { palavra, longa, fim };

resposta pede(modelo& m, std::string_view prompt, std::string& palavra)
{
    m.out += prompt;
    m.pula();
    if (m.pos == m.in.size())
        return resposta::fim;
    std::size_t fim = m.fim_da_palavra();
    palavra.assign(m.in.substr(m.pos, fim - m.pos));
    m.pos = fim;
    if (palavra.size() > 29) {
        m.out += LONGA;
        return resposta::longa;
    }
    return resposta::palavra;
}

// Returns the option from 0 to 5, or -1 when input ends first.
int opcao(modelo& m)
{
    for (;;) {
        m.out += OPCAO;
        m.pula();
        if (m.pos == m.in.size())
            return -1;
        bool negativo = false;
        if (m.in[m.pos] == '+' || m.in[m.pos] == '-')
            negativo = m.in[m.pos++] == '-';
        if (m.pos == m.in.size() || !digito(m.in[m.pos])) {
            m.pos = m.fim_da_palavra();
            continue;
        }
        // Leading zeros aside, more than ten digits is out of range anyway.
        while (m.pos < m.in.size() && m.in[m.pos] == '0')
            ++m.pos;
        std::size_t inicio = m.pos;
        while (m.pos < m.in.size() && digito(m.in[m.pos]))
            ++m.pos;
        std::size_t n = m.pos - inicio;
        if (n > 1)
            continue;
        int v = n == 0 ? 0 : m.in[inicio] - '0';
        if (negativo && v != 0)
            continue;
        if (v <= 5)
            return v;
    }
}

// Runs one command; false when input ended within it.
bool comando(modelo& m, int op)
{
    std::string chave, informacao;
    resposta r;
    switch (op) {
    case 1:
        m.out += " Por favor forneca o elemento a ser inserido na lista\n";
        r = pede(m, "   informacao: ", informacao);
        if (r == resposta::palavra)
            r = pede(m, "   chave: ", chave);
        if (r != resposta::palavra)
            return r != resposta::fim;
        if (!m.mapa.emplace(chave, informacao).second) {
            m.out +=
                " A  insercao nao foi possivel, pois ja existe nesse mapa um elemento com a  mesma chave \n ";
            return true;
        }
        m.out += CONFIRMA;
        m.out += " * Insercao realizada com sucesso!!!...Obaaaaaa!!!\n ";
        m.out += " * A Palavra inserida foi: " + chave + " (" + informacao + ")\n";
        return true;
    case 2: {
        m.out += "Por favor forneca o elemento a ser removido da lista \n";
        r = pede(m, " chave: ", chave);
        if (r != resposta::palavra)
            return r != resposta::fim;
        auto it = m.mapa.find(chave);
        if (it == m.mapa.end()) {
            m.out += " O elemento n\xE3o esta presente na lista\n ";
            return true;
        }
        m.out += CONFIRMA;
        m.out += " * Remocao realizada com sucesso \n ";
        m.out += chave + ", (" + it->second + ")";
        m.mapa.erase(it);
        return true;
    }
    case 3: {
        r = pede(m, "   Para buscar uma determinada palavra, digite-a:\n  ", chave);
        if (r != resposta::palavra)
            return r != resposta::fim;
        auto it = m.mapa.find(chave);
        if (it == m.mapa.end())
            m.out += AUSENTE;
        else
            m.out += "\n * A informacao associada a chave eh: " + it->second + "\n";
        return true;
    }
    case 4: {
        m.out += " Para substituir um elemento da lista siga os passos subsequentes: \n";
        r = pede(m, " chave: ", chave);
        if (r == resposta::palavra)
            r = pede(m, " informacao a ser inserida: ", informacao);
        if (r != resposta::palavra)
            return r != resposta::fim;
        auto it = m.mapa.find(chave);
        m.out += CONFIRMA;
        if (it == m.mapa.end()) {
            m.out += AUSENTE;
            return true;
        }
        it->second = informacao;
        m.out += "\n  O elemento foi substituido!!!\n ";
        m.out += " Chave: " + chave + " \t";
        m.out += " \t (" + informacao + ") ";
        return true;
    }
    case 5:
        m.out += LISTAGEM;
        for (const auto& [k, v] : m.mapa) {
            m.out += "\n ";
            m.out += k;
            m.out += " (";
            m.out += v;
            m.out += ") \n ";
        }
        return true;
    default:
        return true;
    }
}

// Returns true if the dialogue ended because input did.
bool dialogo_modelo(modelo& m)
{
    m.out += BANNER;
    int op;
    do {
        m.out += MENU;
        op = opcao(m);
        if (op < 0 || !comando(m, op))
            return true;
        m.out += SEPARADOR;
    } while (op != 0);
    return false;
}

[[noreturn]] void falha(const char* oque, const std::string& detalhe = "")
{
    std::fprintf(stderr, "dialogo_fuzz: %s\n%s\n", oque, detalhe.c_str());
    std::abort();
}

// Outputs run to hundreds of kilobytes; compared through memcmp, libFuzzer's
// hook and the sanitizers would scan every byte several times over, and this
// comparison would cost more than the dialogue.  Nothing in it is worth
// tracing.
#if defined(__clang__)
__attribute__((no_sanitize("address", "undefined", "coverage")))
#endif
bool iguais(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    const char* p = a.data();
    const char* q = b.data();
    for (std::size_t i = 0, n = a.size(); i < n; ++i)
        if (p[i] != q[i])
            return false;
    return true;
}

// Where two texts part, with some context from both.
std::string onde_diferem(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    std::size_t de = i < 80 ? 0 : i - 80;
    return "at byte " + std::to_string(i) + "\nprogram: [" + a.substr(de, 160) + "]\nexpected: [" +
           b.substr(de, 160) + "]";
}

// Reads each listing in the program's own output: the entries' shape, the
// strict byte order of their keys, and the separator closing the listing.
void confere_listagens(const std::string& out)
{
    // Found by a rare part of the heading: a search led by "\n" or " " would
    // stop at every line and every space of the output.
    constexpr std::string_view RARO = "O nosso Mapa";
    constexpr std::size_t antes = 2;  // "\n " before it
    std::size_t p = 0;
    while ((p = out.find(RARO, p)) != std::string::npos) {
        if (p < antes || out.compare(p - antes, LISTAGEM.size(), LISTAGEM) != 0)
            falha("a listing heading is not whole", out.substr(p < 80 ? 0 : p - 80, 160));
        p += LISTAGEM.size() - antes;
        std::string anterior;
        bool primeira = true;
        for (;;) {
            if (out.compare(p, SEPARADOR.size(), SEPARADOR) == 0)
                break;
            if (out.compare(p, 2, "\n ") != 0)
                falha("a listing entry does not start with a line feed and a space",
                      out.substr(p, 80));
            p += 2;
            std::size_t fim_chave = out.find(" (", p);
            if (fim_chave == std::string::npos || fim_chave == p)
                falha("a listing entry has no key", out.substr(p, 80));
            std::string chave = out.substr(p, fim_chave - p);
            for (char c : chave)
                if (branco(static_cast<unsigned char>(c)))
                    falha("a listed key holds white space", chave);
            if (chave.size() > 29)
                falha("a listed key is longer than 29 bytes", chave);
            if (!primeira && !(anterior < chave))
                falha("listing out of order", anterior.append(" then ").append(chave));
            std::size_t fim_info = out.find(") \n ", fim_chave + 2);
            if (fim_info == std::string::npos)
                falha("a listing entry is not closed", out.substr(p, 80));
            std::string info = out.substr(fim_chave + 2, fim_info - fim_chave - 2);
            if (info.empty() || info.size() > 29)
                falha("a listed information has a bad length", info);
            for (char c : info)
                if (branco(static_cast<unsigned char>(c)))
                    falha("a listed information holds white space", info);
            p = fim_info + 4;
            anterior = chave;
            primeira = false;
        }
    }
}

// Every menu but the first follows a separator.
void confere_ciclos(const std::string& out)
{
    if (out.compare(0, BANNER.size(), BANNER) != 0)
        falha("the output does not start with the banner");
    if (out.compare(BANNER.size(), MENU.size(), MENU) != 0)
        falha("the first menu does not follow the banner");
    constexpr std::string_view RARO = "Por favor selecione";
    constexpr std::size_t antes = 4;  // " \n  " before it
    std::size_t p = BANNER.size() + MENU.size();
    while ((p = out.find(RARO, p)) != std::string::npos) {
        std::size_t menu = p - antes;
        if (out.compare(menu, MENU.size(), MENU) != 0)
            falha("a menu is not whole", out.substr(menu, 160));
        if (out.compare(menu - SEPARADOR.size(), SEPARADOR.size(), SEPARADOR) != 0)
            falha("a menu cycle does not end with the separator", out.substr(menu - 80, 80));
        p += RARO.size();
    }
}

// The tree's elements in key order, against the plain rendering's map.
void confere_conteudo(tipo_arvore* t, const std::map<std::string, std::string>& esperado)
{
    if (static_cast<std::size_t>(t->tamanho) != esperado.size())
        falha("tamanho differs from the number of entries expected",
              std::to_string(t->tamanho) + " vs " + std::to_string(esperado.size()));
    if (t->tamanho == 0)
        return;
    const tipo_no* cur = t->raiz;
    while (cur->esq)
        cur = cur->esq;
    auto it = esperado.begin();
    while (cur) {
        if (it == esperado.end() || it->first != cur->elem.chave ||
            it->second != cur->elem.informacao)
            falha("the map holds other entries than expected", cur->elem.chave);
        ++it;
        if (cur->dir) {
            cur = cur->dir;
            while (cur->esq)
                cur = cur->esq;
        } else {
            while (cur->pai && cur->pai->dir == cur)
                cur = cur->pai;
            cur = cur->pai;
        }
    }
}

// Runs the dialogue from memory over a map of its own and checks it against
// the plain rendering: exit status, the tree's invariants, the output byte
// for byte and the final contents.  Returns what the dialogue wrote.
std::string em_memoria(entrada& in, saida& out, std::string_view bytes, antevisao modo,
                       const modelo& m, const std::string& como)
{
    std::string texto;
    abre_saida(out, texto);
    abre_entrada(in, bytes.data(), bytes.size(), &out);
    tipo_mapa* mapa = DefinirMapa();
    int status = dialogo_sobre(in, out, mapa, modo);
    if (status != 0)
        falha(("exit status is not 0" + como).c_str(), std::to_string(status));
    std::string arvore = verifica_arvore(mapa->arvore);
    if (!arvore.empty())
        falha(("tree invariant broken" + como).c_str(), arvore);
    if (!iguais(texto, m.out))
        falha(("output differs from the expected dialogue" + como).c_str(),
              onde_diferem(texto, m.out));
    confere_conteudo(mapa->arvore, m.mapa);
    DestruirMapa(mapa);
    return texto;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n)
{
    // Large buffers, so kept out of the stack.
    static entrada in;
    static saida out;
    const char* bytes = reinterpret_cast<const char*>(dados);
    modelo m;
    m.in = std::string_view(bytes, n);
    bool acabou_a_entrada = dialogo_modelo(m);

    std::string texto = em_memoria(in, out, m.in, antevisao::automatica, m, "");
    confere_listagens(texto);
    confere_ciclos(texto);
    // Walking ahead only warms the cache: not a byte may change.
    em_memoria(in, out, m.in, antevisao::sempre, m, " when walking ahead");

    // Once more through a file descriptor that claims to be a terminal: the
    // reads, the flush before each of them, and the line feed that input
    // ending at a terminal earns.
    int fd = memfd_create("entrada", 0);
    if (fd < 0 || write(fd, bytes, n) != static_cast<ssize_t>(n) || lseek(fd, 0, SEEK_SET) != 0)
        falha("cannot set up the descriptor input");
    static entrada in_fd;
    std::string texto_fd;
    abre_saida(out, texto_fd);
    abre_entrada(in_fd, fd, true, &out);
    int status = dialogo(in_fd, out);
    close(fd);
    if (status != 0)
        falha("exit status is not 0 with descriptor input", std::to_string(status));
    if (acabou_a_entrada)
        m.out += "\n";
    if (!iguais(texto_fd, m.out))
        falha("output differs with descriptor input at a terminal", onde_diferem(texto_fd, m.out));
    return 0;
}
