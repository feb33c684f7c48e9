// The whole dialogue run in process on some bytes as standard input, and
// checked, beyond the absence of a crash:
//  - the tree's invariants after the run (tests/tree_check.hpp);
//  - the output against the plain rendering of the same dialogue
//    (tests/modelo_dialogo.hpp), byte for byte;
//  - each listing in the output on its own: keys in strictly ascending byte
//    order, each entry in its exact shape, the cycle's separator after it;
//  - every menu cycle that ends ends with the separator;
//  - the map's final contents against the plain rendering's;
//  - the same dialogue once more with the map walked ahead for the keys of
//    the commands that input holds, however small the map, again byte for
//    byte, the tree's invariants and contents too;
//  - the same dialogue once more through a file descriptor that claims to be
//    a terminal, its output again byte for byte.
// Any failure prints what differs and aborts: the fuzz target reports it as
// a crash and saves the input, the replay of prefixes stops on it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "map/map.hpp"
#include "tests/apoio.hpp"
#include "tests/modelo_dialogo.hpp"
#include "tests/textos.hpp"
#include "tests/tree_check.hpp"

namespace confere {

[[noreturn]] inline void falha(const char* oque, const std::string& detalhe = "")
{
    std::fprintf(stderr, "confere_dialogo: %s\n%s\n", oque, detalhe.c_str());
    std::abort();
}

// Outputs run to hundreds of kilobytes; compared through memcmp, libFuzzer's
// hook and the sanitizers would scan every byte several times over, and this
// comparison would cost more than the dialogue.  Nothing in it is worth
// tracing.
#if defined(__clang__)
__attribute__((no_sanitize("address", "undefined", "coverage")))
#endif
inline bool
iguais(const std::string& a, const std::string& b)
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
inline std::string onde_diferem(const std::string& a, const std::string& b)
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
inline void confere_listagens(const std::string& out)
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
                if (modelo_dialogo::branco(static_cast<unsigned char>(c)))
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
                if (modelo_dialogo::branco(static_cast<unsigned char>(c)))
                    falha("a listed information holds white space", info);
            p = fim_info + 4;
            anterior = chave;
            primeira = false;
        }
    }
}

// Every menu but the first follows a separator.
inline void confere_ciclos(const std::string& out)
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
inline void confere_conteudo(tipo_arvore* t, const std::map<std::string, std::string>& esperado)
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
inline std::string em_memoria(std::string_view bytes, antevisao modo, const dialogo_esperado& m,
                              const std::string& como)
{
    tipo_mapa* mapa = DefinirMapa();
    conversa d = dialoga(bytes, {.modo = modo, .mapa = mapa});
    const std::string& texto = d.saida;
    if (d.status != 0)
        falha(("exit status is not 0" + como).c_str(), std::to_string(d.status));
    std::string arvore = verifica_arvore(mapa->arvore);
    if (!arvore.empty())
        falha(("tree invariant broken" + como).c_str(), arvore);
    if (!iguais(texto, m.saida))
        falha(("output differs from the expected dialogue" + como).c_str(),
              onde_diferem(texto, m.saida));
    confere_conteudo(mapa->arvore, m.mapa);
    DestruirMapa(mapa);
    return texto;
}

}  // namespace confere

// Runs every check above on the n bytes.
inline void confere_dialogo(const char* bytes, std::size_t n)
{
    using namespace confere;
    const std::string_view entrada_texto(bytes, n);
    dialogo_esperado m = modela_dialogo(entrada_texto);

    std::string texto = em_memoria(entrada_texto, antevisao::automatica, m, "");
    confere_listagens(texto);
    confere_ciclos(texto);
    // Walking ahead only warms the cache: not a byte may change.
    em_memoria(entrada_texto, antevisao::sempre, m, " when walking ahead");

    // Once more through a file descriptor that claims to be a terminal: the
    // reads, the flush before each of them, and the line feed that input
    // ending at a terminal earns.
    const conversa d = dialoga(entrada_texto, {.descritor = true, .entrada_terminal = true});
    const std::string& texto_fd = d.saida;
    if (d.status != 0)
        falha("exit status is not 0 with descriptor input", std::to_string(d.status));
    if (m.acabou_a_entrada)
        m.saida += "\n";
    if (!iguais(texto_fd, m.saida))
        falha("output differs with descriptor input at a terminal",
              onde_diferem(texto_fd, m.saida));
}
