#include "carrega/trava.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "carrega/sinais.hpp"

namespace {

int descritor = -1;
std::string nome_da_trava;

std::string nome_para(const std::string& caminho)
{
    std::string::size_type barra = caminho.rfind('/');
    if (barra == std::string::npos)
        return "." + caminho + ".trava";
    return caminho.substr(0, barra + 1) + "." + caminho.substr(barra + 1) + ".trava";
}

}  // namespace

travado trava(const std::string& caminho)
{
    nome_da_trava = nome_para(caminho);
    for (;;) {
        int fd = ::open(nome_da_trava.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return travado::erro;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int erro = errno;
            ::close(fd);
            // A file system without locks: the check of the file at the end
            // still keeps one session from overwriting another's.
            if (erro == ENOLCK || erro == EOPNOTSUPP) {
                ::unlink(nome_da_trava.c_str());
                return travado::sim;
            }
            errno = erro;
            return erro == EWOULDBLOCK ? travado::em_uso : travado::erro;
        }
        // The session before may have removed the file between our open and
        // our lock: a lock on a file without a name keeps no one out.
        struct stat aberto, nomeado;
        if (::fstat(fd, &aberto) == 0 && ::stat(nome_da_trava.c_str(), &nomeado) == 0 &&
            aberto.st_dev == nomeado.st_dev && aberto.st_ino == nomeado.st_ino) {
            descritor = fd;
            a_remover(remocao::trava, nome_da_trava.c_str());
            std::atexit(solta_trava);
            return travado::sim;
        }
        ::close(fd);
    }
}

void solta_trava()
{
    if (descritor < 0)
        return;
    // Removed while still held, so that no one locks a file about to lose
    // its name.
    a_remover(remocao::trava, nullptr);
    ::unlink(nome_da_trava.c_str());
    ::close(descritor);
    descritor = -1;
}
