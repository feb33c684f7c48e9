#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "carrega/codificacao.hpp"
#include "carrega/confere.hpp"
#include "carrega/listas.hpp"
#include "carrega/memoria.hpp"
#include "carrega/mensagens.hpp"
#include "carrega/opcoes.hpp"
#include "carrega/salva.hpp"
#include "carrega/sinais.hpp"
#include "carrega/terminal.hpp"
#include "carrega/trava.hpp"
#include "console/console.hpp"

namespace {

// Memory that runs out during the load ends it as in the dialogue, the
// progress line erased first.
void sem_memoria_na_carga()
{
    apaga_progresso();
    solta_trava();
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
// do_alvo is given the encoding of the list that the save would replace.
bool carrega_listas(const opcoes& o, const alvo* a, conversor* conv, tipo_mapa* mapa,
                    codificacao& do_alvo)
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
        if (sobre_ela)
            do_alvo = r.codificacao_lida;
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

// What the dialogue works on, for the recovery when memory runs out.
struct sessao_salva {
    const alvo* a;
    tipo_mapa* mapa;
    bool utf8;
} em_curso;

void recupera_sem_memoria()
{
    segura_sinais();
    recupera(*em_curso.a, em_curso.mapa, em_curso.utf8, causa::memoria, 0);
    solta_trava();
}

// The dialogue over the loaded map, in the terminal's encoding, then the
// save it asks for, in salva_em; returns the exit status.  With -s, a
// signal, an error or memory running out during the dialogue sends the map
// to the recovery file, and then ends the loader as it would have ended
// without -s.
int dialogo_e_salva(const alvo* a, tipo_mapa* mapa, conversor& c, codificacao salva_em)
{
    static saida out;
    static entrada in;
    static conversao_do_terminal t;
    abre_saida(out, STDOUT_FILENO, isatty(STDOUT_FILENO) == 1);
    abre_entrada(in, STDIN_FILENO, isatty(STDIN_FILENO) == 1, &out);
    if (codificacao_do_terminal == codificacao::utf8)
        converte_dialogo(t, c, in, out);
    if (!a) {
        devolve_sinais();
        return dialogo_sobre(in, out, mapa);
    }
    bool utf8 = salva_em == codificacao::utf8;
    em_curso = {a, mapa, utf8};
    guarda_reserva(recupera_sem_memoria);
    anota_sinais();
    int status = dialogo_sobre(in, out, mapa);
    // From here on, signals wait until the map has been written somewhere.
    int sinal = fim_da_anotacao();
    larga_reserva();
    if (sinal != 0 || status != 0) {
        recupera(*a, mapa, utf8, sinal != 0 ? causa::sinal : causa::erro, sinal);
        if (sinal != 0)
            morre_por(sinal);
        return status;
    }
    protege_gravacao();
    return salva(*a, mapa, utf8) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::set_new_handler(sem_memoria_na_carga);
    ocupa_descritores();
    const char* codeset = "";
    codificacao_do_terminal = codificacao_do_locale(codeset);
    opcoes o;
    pedido p = le_opcoes(argc, argv, o);
    if (o.terminal)
        codificacao_do_terminal = o.terminal == 'u' ? codificacao::utf8 : codificacao::latin1;
    switch (p) {
    case pedido::erro:
        return 2;
    case pedido::ajuda:
        return msg::ajuda(codificacao_do_terminal == codificacao::utf8, o.terminal, codeset) ? 0
                                                                                             : 1;
    case pedido::carga:
        break;
    }
    static alvo a;
    if (o.salva) {
        if (!prepara_alvo(o.salva, a))
            return 2;
        // Loaded first, and once; with no list, the file is the list, or a
        // new one.
        glossario_primeiro(o, a);
    }
    if (!confere_listas(o))
        return 2;
    // Any list may be UTF-8, and so may the terminal.
    conversor c;
    if (!abre_conversor(c)) {
        msg::sem_conversor(errno);
        return 2;
    }

    amortece_sinais();
    tipo_mapa* mapa = DefinirMapa();
    const alvo* salvo = o.salva ? &a : nullptr;
    // A new glossary, or one over a list of ASCII only, is written in the
    // terminal's encoding; one over a list keeps the list's.
    codificacao salva_em = codificacao::ascii;
    int status = 2;
    if (carrega_listas(o, salvo, &c, mapa, salva_em)) {
        if (salva_em == codificacao::ascii)
            salva_em = codificacao_do_terminal;
        status = dialogo_e_salva(salvo, mapa, c, salva_em);
    }
    DestruirMapa(mapa);
    fecha_conversor(c);
    return status;
}
