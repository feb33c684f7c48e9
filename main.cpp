/*
 * Runs the dialogue over standard input and output.
 */
#include <unistd.h>

#include "console/console.hpp"

int main()
{
    // Static storage keeps two 64 KiB buffers off the stack.
    static saida out;
    static entrada in;
    abre_saida(out, STDOUT_FILENO, isatty(STDOUT_FILENO) == 1);
    abre_entrada(in, STDIN_FILENO, isatty(STDIN_FILENO) == 1, &out);
    return dialogo(in, out);
}
