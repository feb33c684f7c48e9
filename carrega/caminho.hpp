// The file a path names, found one name at a time, as the kernel walks it,
// but refusing the links that a careful program does not follow.
#pragma once

#include <string>

enum class recusa_de_caminho {
    nenhuma,
    erro,        // a name could not be looked up: erro says why
    descritor,   // a link inside /proc: an open descriptor, not a file's name
    link_alheio  // a link planted by another user in a sticky, world-writable folder
};

struct caminho_achado {
    std::string caminho;  // the file itself, reached through no link
    bool existe = false;  // false: caminho names a file to be created, in a folder that exists
    recusa_de_caminho recusa = recusa_de_caminho::nenhuma;
    int erro = 0;
    std::string link;  // the link refused
};

// Follows nome to the file it names, every link on the way included, and a
// last link that names no file yet to the file it would create; returns false
// with the reason in r.recusa when a name cannot be looked up, when a link
// lies inside /proc, or when a link lies in a sticky, world-writable folder
// and belongs neither to this user nor to the folder's owner.
bool acha_caminho(const char* nome, caminho_achado& r);
