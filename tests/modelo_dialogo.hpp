// The dialogue as the menu's texts and rules give it, rendered plainly over
// a cursor on the whole input and a std::map, and written from those texts
// and rules, not from the program's code: what the program must write for
// any input, byte for byte, and the entries it must hold at the end.  The
// fuzz target and the unit tests compare the program with it.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "tests/textos.hpp"

namespace modelo_dialogo {

inline bool branco(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0;
}

inline bool digito(char c)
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

inline resposta pede(modelo& m, std::string_view prompt, std::string& palavra)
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
inline int opcao(modelo& m)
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
inline bool comando(modelo& m, int op)
{
    std::string chave, informacao;
    resposta r;
    switch (op) {
    case 1:
        m.out += INSERCAO;
        r = pede(m, PEDE_INFORMACAO, informacao);
        if (r == resposta::palavra)
            r = pede(m, PEDE_CHAVE_INSERCAO, chave);
        if (r != resposta::palavra)
            return r != resposta::fim;
        if (!m.mapa.emplace(chave, informacao).second) {
            m.out +=
                " A  insercao nao foi possivel, pois ja existe nesse mapa um elemento com a  mesma chave \n ";
            return true;
        }
        m.out += CONFIRMA;
        m.out += INSERIDA;
        m.out += chave + " (" + informacao + ")\n";
        return true;
    case 2: {
        m.out += REMOCAO;
        r = pede(m, PEDE_CHAVE, chave);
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
        r = pede(m, BUSCA, chave);
        if (r != resposta::palavra)
            return r != resposta::fim;
        auto it = m.mapa.find(chave);
        if (it == m.mapa.end())
            m.out += AUSENTE;
        else
            m.out += std::string(ACHADA) + it->second + "\n";
        return true;
    }
    case 4: {
        m.out += SUBSTITUICAO;
        r = pede(m, PEDE_CHAVE, chave);
        if (r == resposta::palavra)
            r = pede(m, PEDE_NOVA_INFORMACAO, informacao);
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
inline bool dialogo_modelo(modelo& m)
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

}  // namespace modelo_dialogo

// What the dialogue must give for the whole input: its output, the entries
// at the end, and whether input ended before option 0.
struct dialogo_esperado {
    std::string saida;
    std::map<std::string, std::string> mapa;
    bool acabou_a_entrada;
};

inline dialogo_esperado modela_dialogo(std::string_view entrada)
{
    modelo_dialogo::modelo m;
    m.in = entrada;
    bool acabou = modelo_dialogo::dialogo_modelo(m);
    return {std::move(m.out), std::move(m.mapa), acabou};
}
