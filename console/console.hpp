// The dictionary's dialogue: banner, menu cycles and the five commands, in
// Portuguese, over any input and output of the io layer.
#pragma once

#include "io/io.hpp"
#include "map/map.hpp"

// Runs the dialogue until option 0 or the end of input, with one map that
// lives for the run, and returns the exit status: 0, or 1 after writing the
// reason to standard error when output could not be written or input could
// not be read.  When the output is at a terminal, the run ends with a line
// feed.  Memory that cannot be obtained ends the process with status 1, the
// reason on standard error, and the output written so far flushed.
int dialogo(entrada& in, saida& out);

// The same dialogue over a map that the caller made and still owns, so that
// a test can inspect the map afterwards; the map is not released.
int dialogo_sobre(entrada& in, saida& out, tipo_mapa* mapa);

// Ends the process as the dialogue does when memory runs out: the output of a
// running dialogue written out, the reason on standard error, status 1.  It is
// the dialogue's new-handler, and fit to be a caller's outside a dialogue.
[[noreturn]] void sem_memoria();
