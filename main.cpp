#include <unistd.h>

#include "console/console.hpp"

// A build may fix whether the dialogue walks ahead: DICIONARIO_ANTEVISAO set
// to nunca or sempre.
#ifndef DICIONARIO_ANTEVISAO
#define DICIONARIO_ANTEVISAO automatica
#endif

int main()
{
    static saida out;
    static entrada in;
    abre_saida(out, STDOUT_FILENO, isatty(STDOUT_FILENO) == 1);
    abre_entrada(in, STDIN_FILENO, isatty(STDIN_FILENO) == 1, &out);
    return dialogo(in, out, antevisao::DICIONARIO_ANTEVISAO);
}
