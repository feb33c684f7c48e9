// The lists looked at by name before any is read, so that a typing mistake
// or a file that is no list costs no load, and their order under -s.
#pragma once

#include "carrega/opcoes.hpp"
#include "carrega/salva.hpp"

// Returns true if every list of o exists, can be read and is a list: a
// regular file, a pipe or a FIFO, none of the program's own standard
// streams, and no open descriptor named through /dev/fd or /proc unless a
// pipe (as the shell's <(...) gives), and reached through no link that
// another user planted in a sticky folder open to all.  Otherwise returns
// false after saying on standard error, for each list that fails, why (a
// missing folder of its path named as the folder).
bool confere_listas(const opcoes& o);

// When the file of -s exists, puts it first among o's lists, once: any list
// that is the same file (by device and inode) is dropped; otherwise leaves
// the lists as they are.
void glossario_primeiro(opcoes& o, const alvo& a);
