// The program with its walk ahead fixed by the build, ANTEVISAO_FIXA being
// nunca (the kit measures what walking ahead gains) or sempre (the
// transcripts show that it changes nothing); otherwise main.cpp.
#include <unistd.h>

#include "console/adiante.hpp"

int main()
{
    static saida out;
    static entrada in;
    abre_saida(out, STDOUT_FILENO, isatty(STDOUT_FILENO) == 1);
    abre_entrada(in, STDIN_FILENO, isatty(STDIN_FILENO) == 1, &out);
    return dialogo_com_modo(in, out, antevisao::ANTEVISAO_FIXA);
}
