// Small helpers that several test programs share.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>

#include "io/io.hpp"
#include "tree/tree.hpp"

// An element with the given key and information, each at most 29 bytes.
inline tipo_elem elem(const char* chave, const char* informacao = "info")
{
    tipo_elem e{};
    std::strcpy(e.chave, chave);
    std::strcpy(e.informacao, informacao);
    return e;
}

// The i-th of a run of keys of one width, so that their byte order is the
// order of i: "c000000", "c000001", ...
inline std::string chave_n(int i)
{
    char k[16];
    std::snprintf(k, sizeof k, "c%06d", i);
    return k;
}

// For its lifetime, catches what the tree's listing writes, as a dialogue
// would.
struct captura {
    std::string texto;
    saida s;
    saida* antes;
    captura() : antes(saida_corrente)
    {
        abre_saida(s, texto);
        saida_corrente = &s;
    }
    captura(const captura&) = delete;
    captura& operator=(const captura&) = delete;
    ~captura() { saida_corrente = antes; }
    std::string&& fim()
    {
        descarrega(s);
        return std::move(texto);
    }
};

// What f has written to standard output by the time it returns, caught in a
// file; what it leaves in stdio's buffer is not there, as it would not be in
// a pipe yet.
template <typename F>
std::string na_saida_padrao(F&& f)
{
    std::fflush(stdout);
    int antes = dup(STDOUT_FILENO);
    std::FILE* arquivo = std::tmpfile();
    dup2(fileno(arquivo), STDOUT_FILENO);
    f();
    dup2(antes, STDOUT_FILENO);
    close(antes);
    std::string escrito;
    std::rewind(arquivo);
    char b[1 << 16];
    std::size_t n;
    while ((n = std::fread(b, 1, sizeof b, arquivo)) > 0)
        escrito.append(b, n);
    std::fclose(arquivo);
    return escrito;
}
