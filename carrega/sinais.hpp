// Ctrl-C, a hang-up and SIGTERM while the loader works outside the dialogue.
#pragma once

// From now on, SIGINT, SIGHUP and SIGTERM, each unless it was ignored when
// the loader started, erase the progress line and remove the file being
// saved, if any, and then end the process as the signal does by default.
void amortece_sinais();
// Gives the three signals back the actions the loader found, as the dialogue
// runs under them.
void devolve_sinais();
// Names the temporary file that a signal must remove, or none with null; the
// name is copied.
void temporario(const char* caminho);
