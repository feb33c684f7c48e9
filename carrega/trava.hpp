// One session at a time on a glossary: a lock held from before the load to
// the end of the process.
#pragma once

#include <string>

enum class travado { sim, em_uso, erro };

// Locks the glossary at caminho through a hidden file beside it
// (".NAME.trava"), created if needed; returns em_uso when another session
// holds it, erro with errno set when the lock file cannot be made, and sim,
// with no lock, where the file system has none.  The lock goes, and its
// file with it, when the process ends, by a signal too.
travado trava(const std::string& caminho);

// Lets the lock go and removes its file now, as before a process that ends
// without returning from main; does nothing when no lock is held.
void solta_trava();
