#include "carrega/salva.hpp"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "carrega/codificacao.hpp"
#include "carrega/listas.hpp"
#include "carrega/mensagens.hpp"
#include "carrega/sinais.hpp"
#include "io/io.hpp"

namespace {

// The folder of a path, and the template of a hidden temporary file in it.
std::string modelo_temporario(const std::string& caminho)
{
    std::string::size_type barra = caminho.rfind('/');
    std::string pasta = barra == std::string::npos ? "" : caminho.substr(0, barra + 1);
    std::string base = barra == std::string::npos ? caminho : caminho.substr(barra + 1);
    return pasta + "." + base + ".XXXXXX";
}

std::string pasta_de(const std::string& caminho)
{
    std::string::size_type barra = caminho.rfind('/');
    if (barra == std::string::npos)
        return ".";
    return barra == 0 ? "/" : caminho.substr(0, barra);
}

struct escrita {
    saida out;
    bool utf8;
    std::uint64_t entradas;
    std::string linha;
};

void escreve_entrada(const tipo_elem& e, void* dados)
{
    auto& w = *static_cast<escrita*>(dados);
    if (w.utf8) {
        w.linha.clear();
        latin1_para_utf8(e.chave, w.linha);
        w.linha += separador(e.chave);
        latin1_para_utf8(e.informacao, w.linha);
        w.linha += '\n';
        escreve(w.out, w.linha.data(), w.linha.size());
    } else {
        const char sep = separador(e.chave);
        escreve(w.out, e.chave);
        escreve(w.out, &sep, 1);
        escreve(w.out, e.informacao);
        escreve_literal(w.out, "\n");
    }
    ++w.entradas;
}

// Ends a failed save: the reason said, the temporary file gone.
bool falha(const alvo& a, const std::string& temporario_nome, int fd, int erro)
{
    if (fd >= 0)
        ::close(fd);
    ::unlink(temporario_nome.c_str());
    temporario(nullptr);
    msg::nao_salvo(a.nome, erro, a.existe);
    return false;
}

}  // namespace

bool prepara_alvo(const char* nome, alvo& a)
{
    a.nome = nome;
    a.caminho = nome;
    struct stat st;
    if (::stat(nome, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            msg::alvo_e_pasta(nome);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            msg::alvo_nao_comum(nome);
            return false;
        }
        a.existe = true;
        a.dispositivo = st.st_dev;
        a.inode = st.st_ino;
        a.modo = st.st_mode;
        a.dono = st.st_uid;
        a.grupo = st.st_gid;
        // A link is followed: the file it names is replaced, the link stays.
        if (char* real = ::realpath(nome, nullptr)) {
            a.caminho = real;
            std::free(real);
        }
    } else if (errno != ENOENT) {
        msg::alvo_inacessivel(nome, errno);
        return false;
    }
    std::string modelo = modelo_temporario(a.caminho);
    int fd = ::mkstemp(modelo.data());
    if (fd < 0) {
        msg::alvo_inacessivel(nome, errno);
        return false;
    }
    ::close(fd);
    ::unlink(modelo.c_str());
    return true;
}

bool e_o_alvo(const alvo& a, int fd)
{
    struct stat st;
    return a.existe && ::fstat(fd, &st) == 0 && st.st_dev == a.dispositivo && st.st_ino == a.inode;
}

bool salva(const alvo& a, tipo_mapa* m, bool utf8)
{
    std::string nome = modelo_temporario(a.caminho);
    int fd = ::mkstemp(nome.data());
    if (fd < 0) {
        msg::nao_salvo(a.nome, errno, a.existe);
        return false;
    }
    temporario(nome.c_str());
    mode_t modo;
    if (a.existe) {
        modo = a.modo & 07777;
        // Only root can give the file away; for anyone else the owner is
        // already the one who saves.
        if (::fchown(fd, a.dono, a.grupo) != 0 && ::geteuid() == 0)
            return falha(a, nome, fd, errno);
    } else {
        mode_t mascara = ::umask(0);
        ::umask(mascara);
        modo = 0666 & ~mascara;
    }
    if (::fchmod(fd, modo) != 0)
        return falha(a, nome, fd, errno);

    static escrita w;
    abre_saida(w.out, fd);
    w.utf8 = utf8;
    w.entradas = 0;
    Percorre(escreve_entrada, &w, m);
    if (!descarrega(w.out))
        return falha(a, nome, fd, errno);
    if (::fsync(fd) != 0)
        return falha(a, nome, fd, errno);
    if (::close(fd) != 0)
        return falha(a, nome, -1, errno);
    if (::rename(nome.c_str(), a.caminho.c_str()) != 0)
        return falha(a, nome, -1, errno);
    temporario(nullptr);
    // The new name itself reaches the disk with its folder.
    int pasta = ::open(pasta_de(a.caminho).c_str(), O_RDONLY | O_DIRECTORY);
    if (pasta >= 0) {
        ::fsync(pasta);
        ::close(pasta);
    }
    msg::salvo(a.nome, w.entradas);
    return true;
}
