#include "carrega/salva.hpp"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "carrega/caminho.hpp"
#include "carrega/codificacao.hpp"
#include "carrega/listas.hpp"
#include "carrega/mensagens.hpp"
#include "carrega/sinais.hpp"
#include "carrega/trava.hpp"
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

// Ends a failed write: the temporary file gone, the reason kept.
bool falha(const std::string& temporario_nome, int fd, int& erro)
{
    erro = errno;
    if (fd >= 0)
        ::close(fd);
    ::unlink(temporario_nome.c_str());
    a_remover(remocao::temporario, nullptr);
    return false;
}

// The extended attributes of the file at caminho, the ACL among them, given
// to the file open on fd, and no ACL but its.  A security label that cannot
// be given is left to the system, as for any new file.
bool copia_atributos(const std::string& caminho, int fd)
{
    // A folder's default ACL gave the new file entries the old one may not
    // have: none stay but those copied below.
    if (::fremovexattr(fd, "system.posix_acl_access") != 0 && errno != ENODATA &&
        errno != EOPNOTSUPP)
        return false;
    ssize_t n = ::listxattr(caminho.c_str(), nullptr, 0);
    if (n < 0)
        return errno == ENOTSUP;
    std::string nomes(static_cast<std::size_t>(n), '\0');
    n = ::listxattr(caminho.c_str(), nomes.data(), nomes.size());
    if (n < 0)
        return false;
    nomes.resize(static_cast<std::size_t>(n));
    std::string valor;
    for (std::size_t i = 0; i < nomes.size(); i += std::strlen(nomes.c_str() + i) + 1) {
        const char* nome = nomes.c_str() + i;
        ssize_t v = ::getxattr(caminho.c_str(), nome, nullptr, 0);
        if (v < 0)
            return false;
        valor.resize(static_cast<std::size_t>(v));
        v = ::getxattr(caminho.c_str(), nome, valor.data(), valor.size());
        if (v < 0)
            return false;
        if (::fsetxattr(fd, nome, valor.data(), static_cast<std::size_t>(v), 0) != 0 &&
            std::string_view(nome).substr(0, 9) != "security.")
            return false;
    }
    return true;
}

// Gives the new file open on fd what the old one has now: owner and group
// where this user may, extended attributes, and mode, never more access than
// before.  With no old file, the mode the umask gives.
bool como_o_velho(const alvo& a, int fd)
{
    struct stat velho;
    if (!a.existe) {
        mode_t mascara = ::umask(0);
        ::umask(mascara);
        return ::fchmod(fd, 0666 & ~mascara) == 0;
    }
    bool ha_velho = ::stat(a.caminho.c_str(), &velho) == 0 && S_ISREG(velho.st_mode);
    if (!ha_velho) {
        velho.st_mode = a.modo;
        velho.st_uid = a.dono;
        velho.st_gid = a.grupo;
    }
    // Only root can give the file away; for anyone else the owner is already
    // the one who saves, and the group one of theirs, if it can be.
    if (::fchown(fd, velho.st_uid, velho.st_gid) != 0 && ::geteuid() == 0)
        return false;
    if (ha_velho && !copia_atributos(a.caminho, fd))
        return false;
    struct stat novo;
    if (::fstat(fd, &novo) != 0)
        return false;
    mode_t modo = velho.st_mode & 07777;
    // Another group would get the old group's access: it gets none.
    if (novo.st_gid != velho.st_gid)
        modo &= ~static_cast<mode_t>(S_ISGID | S_IRWXG);
    if (novo.st_uid != velho.st_uid)
        modo &= ~static_cast<mode_t>(S_ISUID);
    return ::fchmod(fd, modo) == 0;
}

// Writes the map into a temporary file beside destino and renames it over
// destino.  From the rename on, no signal comes before the process ends: the
// file is saved.  Returns false with the reason in erro, nothing left behind.
bool grava(const std::string& destino, const alvo& a, tipo_mapa* m, bool utf8,
           std::uint64_t& entradas, int& erro)
{
    std::string nome = modelo_temporario(destino);
    int fd = ::mkostemp(nome.data(), O_CLOEXEC);
    if (fd < 0) {
        erro = errno;
        return false;
    }
    a_remover(remocao::temporario, nome.c_str());
    if (!como_o_velho(a, fd))
        return falha(nome, fd, erro);

    static escrita w;
    abre_saida(w.out, fd);
    w.utf8 = utf8;
    w.entradas = 0;
    Percorre(escreve_entrada, &w, m);
    if (!descarrega(w.out))
        return falha(nome, fd, erro);
    if (::fsync(fd) != 0)
        return falha(nome, fd, erro);
    if (::close(fd) != 0)
        return falha(nome, -1, erro);
    segura_sinais();
    if (::rename(nome.c_str(), destino.c_str()) != 0)
        return falha(nome, -1, erro);
    a_remover(remocao::temporario, nullptr);
    // The new name itself reaches the disk with its folder.
    int pasta = ::open(pasta_de(destino).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pasta >= 0) {
        ::fsync(pasta);
        ::close(pasta);
    }
    entradas = w.entradas;
    return true;
}

// Whether the file at a.caminho is still the one found before the load.
bool mudou(const alvo& a)
{
    struct stat st;
    if (::stat(a.caminho.c_str(), &st) != 0)
        return a.existe || errno != ENOENT;
    return !a.existe || st.st_dev != a.dispositivo || st.st_ino != a.inode ||
           st.st_size != a.tamanho || st.st_mtim.tv_sec != a.modificado.tv_sec ||
           st.st_mtim.tv_nsec != a.modificado.tv_nsec;
}

void anota_estado(alvo& a, const struct stat& st)
{
    a.existe = true;
    a.dispositivo = st.st_dev;
    a.inode = st.st_ino;
    a.modo = st.st_mode;
    a.dono = st.st_uid;
    a.grupo = st.st_gid;
    a.tamanho = st.st_size;
    a.modificado = st.st_mtim;
}

// The checks on a file that exists: what it is, whose, and who may write it.
bool confere_existente(const alvo& a, const struct stat& st)
{
    if (S_ISDIR(st.st_mode)) {
        msg::alvo_e_pasta(a.nome);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        msg::alvo_nao_comum(a.nome);
        return false;
    }
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat f;
        if (::fstat(fd, &f) == 0 && f.st_dev == st.st_dev && f.st_ino == st.st_ino) {
            msg::alvo_e_fluxo(a.nome, fd);
            return false;
        }
    }
    uid_t eu = ::geteuid();
    if (eu != 0 && eu != st.st_uid) {
        // In a sticky folder the kernel lets only the file's or the folder's
        // owner rename over it; elsewhere the file would change owner.
        struct stat pasta;
        bool pegajosa = ::stat(pasta_de(a.caminho).c_str(), &pasta) == 0 &&
                        (pasta.st_mode & S_ISVTX) && pasta.st_uid != eu;
        msg::alvo_alheio(a.nome, pegajosa);
        return false;
    }
    if (::faccessat(AT_FDCWD, a.caminho.c_str(), W_OK, AT_EACCESS) != 0) {
        msg::alvo_so_leitura(a.nome, errno);
        return false;
    }
    return true;
}

}  // namespace

bool prepara_alvo(const char* nome, alvo& a)
{
    a.nome = nome;
    caminho_achado r;
    if (!acha_caminho(nome, r)) {
        if (r.recusa == recusa_de_caminho::descritor)
            msg::alvo_descritor(nome, r.link);
        else if (r.recusa == recusa_de_caminho::link_alheio)
            msg::link_alheio(nome, r.link);
        else
            msg::alvo_inacessivel(nome, r.erro);
        return false;
    }
    a.caminho = r.caminho;
    a.recuperacao = r.caminho + ".recuperado";
    struct stat st;
    if (r.existe) {
        if (::stat(a.caminho.c_str(), &st) != 0) {
            msg::alvo_inacessivel(nome, errno);
            return false;
        }
        if (!confere_existente(a, st))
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

    switch (trava(a.caminho)) {
    case travado::sim:
        break;
    case travado::em_uso:
        msg::em_uso(nome);
        return false;
    case travado::erro:
        msg::alvo_inacessivel(nome, errno);
        return false;
    }
    // What the load will read, as the lock found it.
    if (::stat(a.caminho.c_str(), &st) == 0) {
        if (!confere_existente(a, st))
            return false;
        anota_estado(a, st);
        if (st.st_nlink > 1)
            msg::outros_nomes(nome, st.st_nlink - 1);
    } else {
        msg::glossario_novo(nome);
    }
    if (::stat(a.recuperacao.c_str(), &st) == 0)
        msg::ha_recuperacao(nome, a.recuperacao, a.caminho, st.st_mtim.tv_sec);
    return true;
}

bool e_o_alvo(const alvo& a, int fd)
{
    struct stat st;
    return a.existe && ::fstat(fd, &st) == 0 && st.st_dev == a.dispositivo && st.st_ino == a.inode;
}

bool salva(const alvo& a, tipo_mapa* m, bool utf8)
{
    std::uint64_t entradas = 0;
    int erro = 0;
    if (mudou(a)) {
        if (grava(a.recuperacao, a, m, utf8, entradas, erro))
            msg::recuperado(a.nome, msg::por_mudanca(), a.recuperacao, a.caminho, true);
        else
            msg::sem_recuperacao(a.nome, msg::por_mudanca(), a.recuperacao, erro);
        return false;
    }
    if (!grava(a.caminho, a, m, utf8, entradas, erro)) {
        msg::nao_salvo(a.nome, erro, a.existe);
        // What failed there may not fail beside it (a file made immutable,
        // a failing rename); where it fails too, the reason is said above.
        if (grava(a.recuperacao, a, m, utf8, entradas, erro))
            msg::so_recuperado(a.nome, a.recuperacao, a.caminho);
        deixa_vir();
        return false;
    }
    msg::salvo(a.nome, entradas);
    return true;
}

void recupera(const alvo& a, tipo_mapa* m, bool utf8, causa c, int sinal)
{
    std::string porque = c == causa::sinal  ? msg::por_sinal(sinal)
                         : c == causa::erro ? msg::por_erro()
                                            : msg::por_memoria();
    std::uint64_t entradas = 0;
    int erro = 0;
    if (grava(a.recuperacao, a, m, utf8, entradas, erro))
        msg::recuperado(a.nome, porque, a.recuperacao, a.caminho, false);
    else
        msg::sem_recuperacao(a.nome, porque, a.recuperacao, erro);
}
