#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "carrega/codificacao.hpp"
#include "carrega/confere.hpp"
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
