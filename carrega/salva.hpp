// Keeping the map: its entries written to a file that the loader reads back.
#pragma once

#include <ctime>
#include <string>
#include <sys/types.h>

#include "map/map.hpp"

// The file named by -s, as found before the load.
struct alvo {
    std::string nome;         // as given, for the messages
    std::string caminho;      // where it is written: the file a link names
    std::string recuperacao;  // where the map goes when it cannot go to caminho
    bool existe = false;
    dev_t dispositivo = 0;
    ino_t inode = 0;
    mode_t modo = 0;
    uid_t dono = 0;
    gid_t grupo = 0;
    off_t tamanho = 0;
    timespec modificado{};
};

// Looks the file up, makes sure that this user may replace it and write it
// (a temporary file created and removed beside it), and locks it for the
// session; returns false after saying why not (a folder, not a regular file,
// a standard stream, a link that is not followed, another user's file, a
// read-only file, a folder that cannot be written, another session on it).
// Says also, without failing, that the file is new, that it has other names,
// or that a map was recovered beside it.
bool prepara_alvo(const char* nome, alvo& a);

// Returns true if the list open on fd is the file itself.
bool e_o_alvo(const alvo& a, int fd);

// Writes every entry of the map in key order, one "chave informacao" line
// each, converted back to UTF-8 if utf8, into a temporary file beside the
// target, flushed to disk and then renamed over it, with the owner, mode,
// ACL and extended attributes of the file it replaces; the file is replaced
// whole or not at all.  A file changed since prepara_alvo is not replaced:
// the map goes to a.recuperacao, as it does, if it can, when the save
// fails.  Returns false after saying why, the temporary file removed.
bool salva(const alvo& a, tipo_mapa* m, bool utf8);

// Why the map goes to the recovery file instead.
enum class causa { sinal, erro, memoria };

// Writes the map to a.recuperacao as salva would to the file, that left as it
// is, and says where it went and how to take it back, or why it could not be
// written.  sinal names the signal for causa::sinal.
void recupera(const alvo& a, tipo_mapa* m, bool utf8, causa c, int sinal);
