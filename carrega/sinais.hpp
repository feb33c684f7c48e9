// The signals that end a process, in each stretch of the loader's run.
//
// A signal that the loader found ignored when it started stays ignored
// throughout.  Handlers only note, erase and remove: whatever must be
// written after a signal is written by the loader's own flow.
#pragma once

// The files that a signal ending the process must remove: the temporary file
// being saved and the lock's file.
enum class remocao { temporario, trava };
// Names the file of that kind, or none with null; the name is copied.
void a_remover(remocao qual, const char* caminho);

// For the load: every signal that ends a process by default erases the
// progress line, removes the files named, and ends the process as it does
// by default.
void amortece_sinais();
// For the dialogue without -s: the actions the loader found.
void devolve_sinais();
// For the dialogue with -s: the first such signal is noted instead, and ends
// the dialogue as an end of input would, standard input being made
// /dev/null; the dialogue's output and the map stay as they are.
void anota_sinais();
// Ends the noting: from now on those signals wait, blocked; returns the
// first one noted, or 0.
int fim_da_anotacao();
// For the save: as for the load, crashes included, with SIGPIPE and SIGXFSZ
// ignored so that a failed write fails with its reason; the signals that
// waited come now.
void protege_gravacao();
// Keeps every such signal waiting, from here to the end of the process,
// unless deixa_vir lets them come.
void segura_sinais();
void deixa_vir();
// Ends the process as sinal does by default, the files named removed first.
[[noreturn]] void morre_por(int sinal);
