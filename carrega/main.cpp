#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/magic.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "carrega/codificacao.hpp"
#include "carrega/listas.hpp"
#include "carrega/mensagens.hpp"
#include "carrega/opcoes.hpp"
#include "carrega/salva.hpp"
#include "carrega/sinais.hpp"
#include "console/console.hpp"

namespace {

// Memory that runs out during the load ends it as in the dialogue, the
// progress line erased first.
void sem_memoria_na_carga()
{
    apaga_progresso();
    sem_memoria();
}

// A standard stream that came closed is taken by /dev/null, so that no list
// or saved file opened here can take its number: standard input then reads as
// empty and standard output fails as a closed one does.
void ocupa_descritores()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF)
            ::open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
}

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

// Every list must exist, be readable and be a list before the first is read,
// so that a typing mistake costs no load.  A device or a socket is not one,
// nor any of the program's own streams, whose lines are the dialogue's; a
// descriptor named through /dev/fd or /proc is one only as a pipe, as the
// shell's <(...) gives.
bool confere_listas(const opcoes& o)
{
    bool todas = true;
    for (const char* lista : o.listas) {
        struct stat st;
        int fd;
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
        } else if (::access(lista, R_OK) != 0) {
            msg::lista_ilegivel(lista, errno);
        } else {
            continue;
        }
        todas = false;
    }
    return todas;
}

// With -s, a file that exists is the glossary: it comes first, once,
// however it is named among the lists, and the lists add to it.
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

// Loads every list in order; returns false if the dialogue must not start.
bool carrega_listas(const opcoes& o, const alvo* a, conversor* conv, tipo_mapa* mapa)
{
    bool boa = true;
    inicia_progresso();
    for (const char* lista : o.listas) {
        int fd = ::open(lista, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            msg::lista_ilegivel(lista, errno);
            boa = false;
            continue;
        }
        // What was checked by name may have been swapped since.
        struct stat st;
        if (::fstat(fd, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) {
            msg::nao_e_lista(lista, msg::especie::dispositivo);
            ::close(fd);
            boa = false;
            continue;
        }
        bool sobre_ela = a && e_o_alvo(*a, fd);
        relato_lista r;
        carrega_lista(lista, fd, conv, sobre_ela, mapa, r);
        ::close(fd);
        boa = boa && !r.falhou;
        if (sobre_ela && r.total_perdidas > 0 && !o.descarta) {
            msg::perderia(a->nome, r.perdidas, r.total_perdidas, r.mudadas > 0);
            boa = false;
        }
    }
    if (boa)
        conclui_carga(mapa);
    apaga_progresso();
    return boa;
}

// The dialogue over the loaded map, then the save it asks for; returns the
// exit status.
int dialogo_e_salva(const opcoes& o, const alvo* a, tipo_mapa* mapa)
{
    static saida out;
    static entrada in;
    abre_saida(out, STDOUT_FILENO, isatty(STDOUT_FILENO) == 1);
    abre_entrada(in, STDIN_FILENO, isatty(STDIN_FILENO) == 1, &out);
    devolve_sinais();
    int status = dialogo_sobre(in, out, mapa);
    if (!a)
        return status;
    if (status != 0) {
        msg::nada_salvo(a->nome);
        return status;
    }
    amortece_sinais();
    return salva(*a, mapa, o.utf8) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::set_new_handler(sem_memoria_na_carga);
    ocupa_descritores();
    opcoes o;
    switch (le_opcoes(argc, argv, o)) {
    case pedido::erro:
        return 2;
    case pedido::ajuda:
        return msg::ajuda() ? 0 : 1;
    case pedido::carga:
        break;
    }
    static alvo a;
    if (o.salva) {
        if (!prepara_alvo(o.salva, a))
            return 2;
        glossario_primeiro(o, a);
    } else if (o.listas.empty()) {
        msg::uso();
        return 2;
    }
    if (!confere_listas(o))
        return 2;
    conversor c;
    if (o.utf8 && !abre_conversor(c)) {
        msg::sem_conversor(errno);
        return 2;
    }

    amortece_sinais();
    tipo_mapa* mapa = DefinirMapa();
    const alvo* salvo = o.salva ? &a : nullptr;
    int status =
        carrega_listas(o, salvo, o.utf8 ? &c : nullptr, mapa) ? dialogo_e_salva(o, salvo, mapa) : 2;
    DestruirMapa(mapa);
    if (o.utf8)
        fecha_conversor(c);
    return status;
}
