// Keeping the map: its entries written to a file that the loader reads back.
#pragma once

#include <string>
#include <sys/types.h>

#include "map/map.hpp"

// The file named by -s, as found before the load.
struct alvo {
    std::string nome;     // as given, for the messages
    std::string caminho;  // where it is written: the file a link names
    bool existe = false;
    dev_t dispositivo = 0;
    ino_t inode = 0;
    mode_t modo = 0;
    uid_t dono = 0;
    gid_t grupo = 0;
};

// Looks the file up and makes sure, by creating and removing a temporary file
// beside it, that it can be saved; returns false after saying why not (a
// folder, not a regular file, a folder that cannot be written).
bool prepara_alvo(const char* nome, alvo& a);

// Returns true if the list open on fd is the file itself.
bool e_o_alvo(const alvo& a, int fd);

// Writes every entry of the map in key order, one "chave informacao" line
// each, converted back to UTF-8 if utf8, into a temporary file beside the
// target, flushed to disk and then renamed over it, with the permissions of
// the file it replaces; the file is replaced whole or not at all.  Returns
// false after saying why, the temporary file removed.
bool salva(const alvo& a, tipo_mapa* m, bool utf8);
