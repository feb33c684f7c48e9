// The loader's command line.
#pragma once

#include <vector>

struct opcoes {
    // The terminal's encoding as the options force it: 'u' for UTF-8, 'l'
    // for ISO-8859-1, the last one given winning; 0 leaves it to the locale.
    char terminal = 0;
    bool descarta = false;
    const char* salva = nullptr;  // -s ARQUIVO, or null
    std::vector<const char*> listas;
};

enum class pedido { carga, ajuda, erro };

// Reads the options, anywhere among the lists until "--", and the lists;
// returns erro after saying what is wrong, with the usage, on standard error.
pedido le_opcoes(int argc, char** argv, opcoes& o);
