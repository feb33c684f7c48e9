#include "carrega/sinais.hpp"

#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "carrega/mensagens.hpp"

namespace {

constexpr int SINAIS[] = {SIGINT, SIGHUP, SIGTERM};
struct sigaction encontradas[3];
bool guardadas = false;

char nome_temporario[PATH_MAX];
volatile std::sig_atomic_t ha_temporario = 0;

// Leaves nothing half done on the screen or on disk, then lets the signal
// end the process with the status a shell shows for it.
void ao_sinal(int sinal)
{
    apaga_progresso();
    if (ha_temporario)
        ::unlink(nome_temporario);
    std::signal(sinal, SIG_DFL);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sinal);
    sigprocmask(SIG_UNBLOCK, &s, nullptr);
    ::raise(sinal);
}

}  // namespace

void amortece_sinais()
{
    for (int i = 0; i < 3; ++i) {
        struct sigaction a {};
        a.sa_handler = ao_sinal;
        sigemptyset(&a.sa_mask);
        for (int s : SINAIS)
            sigaddset(&a.sa_mask, s);
        struct sigaction antes {};
        sigaction(SINAIS[i], nullptr, &antes);
        if (!guardadas)
            encontradas[i] = antes;
        if (encontradas[i].sa_handler != SIG_IGN)
            sigaction(SINAIS[i], &a, nullptr);
    }
    guardadas = true;
}

void devolve_sinais()
{
    if (!guardadas)
        return;
    for (int i = 0; i < 3; ++i)
        sigaction(SINAIS[i], &encontradas[i], nullptr);
}

void temporario(const char* caminho)
{
    ha_temporario = 0;
    if (!caminho)
        return;
    std::size_t n = std::strlen(caminho);
    if (n >= sizeof nome_temporario)
        return;
    std::memcpy(nome_temporario, caminho, n + 1);
    ha_temporario = 1;
}
