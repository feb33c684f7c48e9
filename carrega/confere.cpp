#include "carrega/confere.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <linux/magic.h>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

#include "carrega/caminho.hpp"
#include "carrega/mensagens.hpp"

namespace {

std::string pasta_de(const std::string& caminho)
{
    std::string::size_type barra = caminho.find_last_not_of('/');
    barra = barra == std::string::npos ? 0 : caminho.rfind('/', barra);
    if (barra == std::string::npos)
        return ".";
    return barra == 0 ? "/" : caminho.substr(0, barra);
}

// A list that does not exist: the first folder of its path that is missing
// is named, if one is.
void ausente(const char* lista)
{
    std::string falta;
    for (std::string p = pasta_de(lista); p != "." && p != "/"; p = pasta_de(p)) {
        struct stat st;
        if (::stat(p.c_str(), &st) == 0)
            break;
        if (errno != ENOENT)
            break;
        falta = p;
    }
    if (falta.empty())
        msg::lista_ausente(lista);
    else
        msg::pasta_ausente(lista, falta);
}

// Whether the path ends in a link of one of /proc's descriptor folders
// (/dev/fd/N, /dev/stdin and /proc/self/fd/N among them), following the
// links that lead there.
bool por_descritor(const char* lista)
{
    std::string p = lista;
    for (int saltos = 0; saltos < 40; ++saltos) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return false;
        char* real = ::realpath(pasta_de(p).c_str(), nullptr);
        if (!real)
            return false;
        std::string pasta = real;
        std::free(real);
        struct statfs fs;
        if (::statfs(pasta.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC &&
            pasta.ends_with("/fd"))
            return true;
        char destino[PATH_MAX];
        ssize_t n = ::readlink(p.c_str(), destino, sizeof destino);
        if (n <= 0 || static_cast<std::size_t>(n) == sizeof destino)
            return false;
        p.assign(destino, static_cast<std::size_t>(n));
        if (p[0] != '/')
            p.insert(0, pasta + '/');
    }
    return false;
}

// Whether the path goes through a link that another user planted in a
// sticky folder open to all, which is not followed whatever the system's
// protected_symlinks says; link is then that link.
bool por_link_alheio(const char* lista, std::string& link)
{
    caminho_achado r;
    if (acha_caminho(lista, r) || r.recusa != recusa_de_caminho::link_alheio)
        return false;
    link = r.link;
    return true;
}

// Returns the standard stream (0, 1 or 2) that st is, or -1.
int fluxo_padrao(const struct stat& st)
{
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat f;
        if (::fstat(fd, &f) == 0 && f.st_dev == st.st_dev && f.st_ino == st.st_ino)
            return fd;
    }
    return -1;
}

}  // namespace

// The program's own streams would give the dialogue's lines, or its output,
// to the load.
bool confere_listas(const opcoes& o)
{
    bool todas = true;
    for (const char* lista : o.listas) {
        struct stat st;
        int fd;
        std::string link;
        if (::stat(lista, &st) != 0) {
            if (errno == ENOENT)
                ausente(lista);
            else
                msg::lista_ilegivel(lista, errno);
        } else if (S_ISDIR(st.st_mode)) {
            msg::lista_e_pasta(lista);
        } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
            msg::nao_e_lista(lista, msg::especie::dispositivo);
        } else if (S_ISSOCK(st.st_mode)) {
            msg::nao_e_lista(lista, msg::especie::socket);
        } else if ((fd = fluxo_padrao(st)) >= 0) {
            msg::nao_e_lista(
                lista, static_cast<msg::especie>(static_cast<int>(msg::especie::entrada) + fd));
        } else if (!S_ISFIFO(st.st_mode) && por_descritor(lista)) {
            msg::lista_descritor(lista);
        } else if (por_link_alheio(lista, link)) {
            msg::link_alheio(lista, link);
        } else if (::access(lista, R_OK) != 0) {
            msg::lista_ilegivel(lista, errno);
        } else {
            continue;
        }
        todas = false;
    }
    return todas;
}

// The glossary's entries win over the lists' repeats, and a file loaded
// twice would only repeat itself.
void glossario_primeiro(opcoes& o, const alvo& a)
{
    if (!a.existe)
        return;
    std::vector<const char*> listas{o.salva};
    for (const char* lista : o.listas) {
        struct stat st;
        if (::stat(lista, &st) == 0 && st.st_dev == a.dispositivo && st.st_ino == a.inode)
            continue;
        listas.push_back(lista);
    }
    o.listas = std::move(listas);
}
