#include "carrega/caminho.hpp"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr long PROC_SUPER_MAGIC = 0x9fa0;
// As many links as the kernel follows in one path.
constexpr int LINKS_MAX = 40;

std::string junta(const std::string& pasta, const std::string& nome)
{
    if (pasta.empty())
        return nome;
    if (pasta.back() == '/')
        return pasta + nome;
    return pasta + "/" + nome;
}

// The names of a path, in reverse, to be taken from the back.
void empilha(std::vector<std::string>& pilha, const std::string& caminho)
{
    std::vector<std::string> nomes;
    std::string::size_type i = 0;
    while (i < caminho.size()) {
        std::string::size_type j = caminho.find('/', i);
        if (j == std::string::npos)
            j = caminho.size();
        if (j > i)
            nomes.push_back(caminho.substr(i, j - i));
        i = j + 1;
    }
    pilha.insert(pilha.end(), nomes.rbegin(), nomes.rend());
}

bool falha(caminho_achado& r, int erro)
{
    r.recusa = recusa_de_caminho::erro;
    r.erro = erro;
    return false;
}

// Whether the link at caminho, in the folder pasta, may be followed.
bool pode_seguir(const std::string& pasta, const std::string& caminho, const struct stat& link,
                 caminho_achado& r)
{
    const char* p = pasta.empty() ? "." : pasta.c_str();
    struct statfs fs;
    struct stat st;
    if (::statfs(p, &fs) != 0 || ::stat(p, &st) != 0)
        return falha(r, errno);
    r.link = caminho;
    // /dev/stdout, /dev/fd/N, /proc/self/fd/N: whatever a descriptor has
    // open, not a file that the user named.
    if (fs.f_type == PROC_SUPER_MAGIC) {
        r.recusa = recusa_de_caminho::descritor;
        return false;
    }
    // The kernel's protected_symlinks rule, kept whatever the system sets.
    bool aberta = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
    if (aberta && link.st_uid != ::geteuid() && link.st_uid != st.st_uid) {
        r.recusa = recusa_de_caminho::link_alheio;
        return false;
    }
    r.link.clear();
    return true;
}

}  // namespace

bool acha_caminho(const char* nome, caminho_achado& r)
{
    r = caminho_achado{};
    std::string feito = nome[0] == '/' ? "/" : "";
    std::vector<std::string> pilha;
    empilha(pilha, nome);
    std::string base(nome);
    bool pede_pasta = !base.empty() && base.back() == '/';
    int links = 0;
    while (!pilha.empty()) {
        std::string c = pilha.back();
        pilha.pop_back();
        if (c == ".")
            continue;
        std::string proximo = junta(feito, c);
        if (c == "..") {
            feito = proximo;
            continue;
        }
        struct stat st;
        if (::lstat(proximo.c_str(), &st) != 0) {
            // Only the last name may be missing: the file to be created.
            if (errno == ENOENT && pilha.empty() && !pede_pasta) {
                r.caminho = proximo;
                return true;
            }
            return falha(r, errno);
        }
        if (S_ISLNK(st.st_mode)) {
            if (++links > LINKS_MAX)
                return falha(r, ELOOP);
            if (!pode_seguir(feito, proximo, st, r))
                return false;
            std::string alvo(PATH_MAX, '\0');
            ssize_t n = ::readlink(proximo.c_str(), alvo.data(), alvo.size());
            if (n < 0)
                return falha(r, errno);
            if (n == 0 || static_cast<std::size_t>(n) >= alvo.size())
                return falha(r, n == 0 ? ENOENT : ENAMETOOLONG);
            alvo.resize(static_cast<std::size_t>(n));
            if (alvo[0] == '/')
                feito = "/";
            empilha(pilha, alvo);
            continue;
        }
        if (!pilha.empty() && !S_ISDIR(st.st_mode))
            return falha(r, ENOTDIR);
        feito = proximo;
    }
    if (feito.empty())
        feito = ".";
    r.caminho = feito;
    r.existe = true;
    return true;
}
