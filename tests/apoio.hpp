// Small helpers that several test programs share.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

#include "console/adiante.hpp"
#include "console/console.hpp"
#include "io/io.hpp"
#include "map/map.hpp"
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

// For its lifetime, a sink in memory for a listing: ImprimeArvore(t, c.s).
struct captura {
    std::string texto;
    saida s;
    captura() { abre_saida(s, texto); }
    captura(const captura&) = delete;
    captura& operator=(const captura&) = delete;
    std::string&& fim()
    {
        descarrega(s);
        return std::move(texto);
    }
};

// How dialoga runs the dialogue; the defaults are a plain run over memory,
// as dialogo runs it.
struct como {
    antevisao modo = antevisao::automatica;
    tipo_mapa* mapa = nullptr;  // the caller's map, which it keeps; else the dialogue's own
    adiante* agenda = nullptr;  // the caller's schedule, to look at afterwards; else modo's
    bool descritor = false;     // input read from a file descriptor, else straight from memory
    bool saida_terminal = false;
    bool entrada_terminal = false;
};

// What a run of the dialogue wrote, and its exit status.
struct conversa {
    std::string saida;
    int status;
    bool operator==(const conversa&) const = default;
};

// Runs the dialogue over the bytes of texto as c says; status -1 if the
// input could not be set up.  The streams' large buffers are kept out of the
// stack.
inline conversa dialoga(std::string_view texto, const como& c = {})
{
    static entrada in;
    static saida out;
    conversa r{"", -1};
    abre_saida(out, r.saida);
    out.terminal = c.saida_terminal;
    int fd = -1;
    if (c.descritor) {
        fd = memfd_create("entrada", 0);
        if (fd < 0 || write(fd, texto.data(), texto.size()) != static_cast<ssize_t>(texto.size()) ||
            lseek(fd, 0, SEEK_SET) != 0)
            return r;
        abre_entrada(in, fd, c.entrada_terminal, &out);
    } else {
        abre_entrada(in, texto.data(), texto.size(), &out);
        in.terminal = c.entrada_terminal;
    }
    adiante propria{{c.modo, 0}, nullptr};
    adiante& agenda = c.agenda ? *c.agenda : propria;
    if (c.mapa)
        r.status = c.agenda || c.modo != antevisao::automatica
                       ? dialogo_com_agenda(in, out, c.mapa, agenda)
                       : dialogo_sobre(in, out, c.mapa);
    else if (c.agenda) {
        tipo_mapa* m = DefinirMapa();
        r.status = dialogo_com_agenda(in, out, m, agenda);
        DestruirMapa(m);
    } else
        r.status =
            c.modo != antevisao::automatica ? dialogo_com_modo(in, out, c.modo) : dialogo(in, out);
    if (fd >= 0)
        close(fd);
    return r;
}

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

// A descriptor of a regular file holding bytes, at its start, from which
// they are read back block by block; the caller closes it.
inline int descritor(const std::string& bytes)
{
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    int fd = dup(fileno(f));
    std::fclose(f);
    lseek(fd, 0, SEEK_SET);
    return fd;
}
