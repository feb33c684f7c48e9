// The loader's command line.
#pragma once

#include <vector>

struct opcoes {
    bool utf8 = false;
    bool descarta = false;
    const char* salva = nullptr;  // -s ARQUIVO, or null
    std::vector<const char*> listas;
};

enum class pedido { carga, ajuda, erro };

// Reads the options, anywhere among the lists until "--", and the lists;
// returns erro after saying what is wrong, with the usage, on standard error.
pedido le_opcoes(int argc, char** argv, opcoes& o);
