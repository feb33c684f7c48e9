#include "carrega/sinais.hpp"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "carrega/mensagens.hpp"

namespace {

// The signals whose default action ends the process, sent from outside; the
// crashes, which only the save handles; and the rest.
constexpr int ASSINCRONOS[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1,   SIGUSR2,
                               SIGPIPE, SIGALRM,   SIGTERM, SIGSTKFLT, SIGXCPU,
                               SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,     SIGPWR};
constexpr int CRASHES[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

struct sigaction encontradas[NSIG];
bool guardadas = false;
sigset_t mascara_inicial;

char nomes[2][PATH_MAX];
volatile std::sig_atomic_t ha_nome[2] = {0, 0};

volatile std::sig_atomic_t notado = 0;
int nulo = -1;

template <class F>
void cada_assincrono(F f)
{
    for (int s : ASSINCRONOS)
        f(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        f(s);
}

void guarda_encontradas()
{
    if (guardadas)
        return;
    cada_assincrono([](int s) { sigaction(s, nullptr, &encontradas[s]); });
    for (int s : CRASHES)
        sigaction(s, nullptr, &encontradas[s]);
    sigprocmask(SIG_SETMASK, nullptr, &mascara_inicial);
    guardadas = true;
}

sigset_t todos()
{
    sigset_t m;
    sigemptyset(&m);
    cada_assincrono([&m](int s) { sigaddset(&m, s); });
    for (int s : CRASHES)
        sigaddset(&m, s);
    return m;
}

void remove_nomeados()
{
    for (int i = 0; i < 2; ++i)
        if (ha_nome[i])
            ::unlink(nomes[i]);
}

// The files named removed, the signal ends the process with the status a
// shell shows for it.
void termina(int sinal)
{
    remove_nomeados();
    std::signal(sinal, SIG_DFL);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sinal);
    sigprocmask(SIG_UNBLOCK, &s, nullptr);
    ::raise(sinal);
}

// Leaves nothing half done on the screen or on disk.
void ao_sinal(int sinal)
{
    apaga_progresso();
    termina(sinal);
}

// The dialogue reads standard input again after an interrupted read, and now
// finds its end.
void anota(int sinal)
{
    if (notado)
        return;
    notado = sinal;
    if (nulo >= 0)
        ::dup2(nulo, STDIN_FILENO);
}

void instala(int sinal, void (*acao)(int))
{
    if (encontradas[sinal].sa_handler == SIG_IGN)
        return;
    struct sigaction a {};
    a.sa_handler = acao;
    // Not restarted: a read waiting at a terminal comes back at once.
    a.sa_flags = 0;
    a.sa_mask = todos();
    sigaction(sinal, &a, nullptr);
}

}  // namespace

void a_remover(remocao qual, const char* caminho)
{
    int i = qual == remocao::temporario ? 0 : 1;
    ha_nome[i] = 0;
    if (!caminho)
        return;
    std::size_t n = std::strlen(caminho);
    if (n >= sizeof nomes[i])
        return;
    std::memcpy(nomes[i], caminho, n + 1);
    ha_nome[i] = 1;
}

void amortece_sinais()
{
    guarda_encontradas();
    cada_assincrono([](int s) { instala(s, ao_sinal); });
}

void devolve_sinais()
{
    if (!guardadas)
        return;
    cada_assincrono([](int s) { sigaction(s, &encontradas[s], nullptr); });
}

void anota_sinais()
{
    guarda_encontradas();
    if (nulo < 0)
        nulo = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    notado = 0;
    cada_assincrono([](int s) { instala(s, anota); });
}

int fim_da_anotacao()
{
    segura_sinais();
    return notado;
}

void protege_gravacao()
{
    guarda_encontradas();
    segura_sinais();
    cada_assincrono([](int s) { instala(s, ao_sinal); });
    for (int s : CRASHES)
        instala(s, ao_sinal);
    for (int s : {SIGPIPE, SIGXFSZ})
        std::signal(s, SIG_IGN);
    deixa_vir();
}

void segura_sinais()
{
    guarda_encontradas();
    sigset_t m = todos();
    sigprocmask(SIG_BLOCK, &m, nullptr);
}

void deixa_vir()
{
    sigprocmask(SIG_SETMASK, &mascara_inicial, nullptr);
}

void morre_por(int sinal)
{
    termina(sinal);
    // A signal blocked by whoever started the loader cannot end it.
    std::_Exit(128 + sinal);
}
