// Drives the program as a person at a terminal would, and as another program
// holding both of its pipes would: each answer is written only once the whole
// text before it, prompt included, has been read.  A prompt left in an output
// buffer would leave both sides waiting; here that shows as a timeout and a
// failure instead of a hang.
//
// usage: conduz terminal|pipes|pipes-nao-bloqueantes|saida-terminal|entrada-terminal PROGRAM
//
//   terminal          both standard streams on one pseudo-terminal
//   pipes             both on pipes
//   pipes-nao-bloqueantes
//                     both on pipes left non-blocking, as an earlier program
//                     may leave them: each wait for input must end as soon as
//                     an answer comes, with the writer still holding its end
//   saida-terminal    input from a pipe, output on a terminal, as when a word
//                     list is piped in ahead of the keyboard
//   entrada-terminal  input typed at a terminal that does not echo, output
//                     into a pipe
//
// Every dialogue is checked byte for byte.  At a terminal, the line
// discipline echoes each typed answer before the program sees it, turns each
// "\n" written into "\r\n", and Ctrl-D ends the input without an echo (in the
// middle of a line the first Ctrl-D hands over the line typed so far, and the
// next one ends the input).  When its output is a terminal the program ends
// with a "\n" of its own so that the shell's prompt starts on a fresh line;
// when only its input is, it does so where Ctrl-D ended the input.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/textos.hpp"

namespace {

// Sent instead of an answer: the end of input (Ctrl-D at a terminal, the
// write end closed on a pipe).
constexpr std::string_view FIM = "\x04";

// One exchange: all the program writes before it waits, then what is typed.
struct passo {
    std::string espera;
    std::string_view resposta;
};

struct cenario {
    const char* nome;
    std::vector<passo> passos;  // the last one's resposta is FIM or empty
    bool fim_com_ctrl_d;        // the program ends because input ended
    bool so_no_terminal;        // typed at a terminal: Ctrl-D mid-line
};

std::string s(std::string_view a)
{
    return std::string(a);
}

std::vector<cenario> cenarios()
{
    const std::string ciclo = s(SEPARADOR) + s(MENU) + s(OPCAO);
    const std::string inicio = s(BANNER) + s(MENU) + s(OPCAO);
    return {
        {"insert, look up, two words on one line, list, Ctrl-D at the option",
         {
             {inicio, "1\n"},
             {s(INSERCAO) + s(PEDE_INFORMACAO), "felino\n"},
             {s(PEDE_CHAVE_INSERCAO), "gato\n"},
             {s(CONFIRMA) + s(INSERIDA) + "gato (felino)\n" + ciclo, "3\n"},
             {s(BUSCA), "gato\n"},
             {s(ACHADA) + "felino\n" + ciclo, "1\n"},
             {s(INSERCAO) + s(PEDE_INFORMACAO), "canino cao\n"},
             {s(PEDE_CHAVE_INSERCAO) + s(CONFIRMA) + s(INSERIDA) + "cao (canino)\n" + ciclo, "5\n"},
             {s(LISTAGEM) + "\n cao (canino) \n \n gato (felino) \n " + ciclo, FIM},
             {"", ""},
         },
         true,
         false},
        {"Ctrl-D at a word prompt abandons the command",
         {
             {inicio, "1\n"},
             {s(INSERCAO) + s(PEDE_INFORMACAO), "x\n"},
             {s(PEDE_CHAVE_INSERCAO), FIM},
             {"", ""},
         },
         true,
         false},
        {"bad options, a word too long, an absent key, option 0",
         {
             {inicio, "abc 9\n"},
             {s(OPCAO) + s(OPCAO), "3\n"},
             {s(BUSCA), std::string_view("kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\n")},
             {s(LONGA) + ciclo, "4\n"},
             {s(SUBSTITUICAO) + s(PEDE_CHAVE), "k\n"},
             {s(PEDE_NOVA_INFORMACAO), "v\n"},
             {s(CONFIRMA) + s(AUSENTE) + ciclo, "0\n"},
             {s(SEPARADOR), ""},
         },
         false,
         false},
        {"Ctrl-D at the information prompt of an insertion",
         {{inicio, "1\n"}, {s(INSERCAO) + s(PEDE_INFORMACAO), FIM}, {"", ""}},
         true,
         false},
        {"Ctrl-D at the key prompt of a removal",
         {{inicio, "2\n"}, {s(REMOCAO) + s(PEDE_CHAVE), FIM}, {"", ""}},
         true,
         false},
        {"Ctrl-D at the word prompt of a look-up",
         {{inicio, "3\n"}, {s(BUSCA), FIM}, {"", ""}},
         true,
         false},
        {"Ctrl-D at the key prompt of a replacement",
         {{inicio, "4\n"}, {s(SUBSTITUICAO) + s(PEDE_CHAVE), FIM}, {"", ""}},
         true,
         false},
        {"Ctrl-D at the information prompt of a replacement",
         {{inicio, "4\n"},
          {s(SUBSTITUICAO) + s(PEDE_CHAVE), "k\n"},
          {s(PEDE_NOVA_INFORMACAO), FIM},
          {"", ""}},
         true,
         false},
        {"Ctrl-D after a sign: the sign is refused, and input has ended",
         {{inicio, "+\x04"}, {"", FIM}, {s(OPCAO), ""}},
         true,
         true},
        {"Ctrl-D after a word: a whole word, and input has ended",
         {{inicio, "1 felino ga\x04"},
          {"", FIM},
          {s(INSERCAO) + s(PEDE_INFORMACAO) + s(PEDE_CHAVE_INSERCAO) + s(CONFIRMA) + s(INSERIDA) +
               "ga (felino)\n" + ciclo,
           ""}},
         true,
         true},
    };
}

// How the far side sees the program's bytes and its own typing.
struct lado {
    bool entrada_terminal;  // typing goes through a line discipline
    bool saida_terminal;    // so does the program's output
    bool eco;               // and the typing shows among the output
    int le;                 // the program's output
    int escreve;            // the program's input; -1 once closed
    int mestre;             // the pseudo-terminal's far side, or -1
    pid_t pid;
};

// What a terminal shows of the text, Ctrl-D being never echoed.
std::string como_no_terminal(std::string_view t)
{
    std::string r;
    for (char c : t) {
        if (c == '\n')
            r += '\r';
        if (c != FIM[0])
            r += c;
    }
    return r;
}

long agora_ms()
{
    using namespace std::chrono;
    return static_cast<long>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string visivel(std::string_view t)
{
    std::string r;
    for (unsigned char c : t) {
        if (c == '\n')
            r += "\\n";
        else if (c == '\r')
            r += "\\r";
        else if (c < 32 || c > 126) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            r += b;
        } else
            r += static_cast<char>(c);
    }
    return r;
}

// Reads until exactly `esperado` has come, failing at the first byte that
// differs or after `prazo_ms` with no complete match.  A read of 0 or EIO is
// the end of the program's output.
bool le_exato(lado& l, const std::string& esperado, int prazo_ms, std::string& erro)
{
    std::string lido;
    long limite = agora_ms() + prazo_ms;
    while (lido.size() < esperado.size()) {
        long resta = limite - agora_ms();
        pollfd p{l.le, POLLIN, 0};
        int r = resta > 0 ? poll(&p, 1, static_cast<int>(resta)) : 0;
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0) {
            erro = "timed out waiting for [" + visivel(esperado.substr(lido.size())) + "] after [" +
                   visivel(lido) + "]";
            return false;
        }
        char buf[4096];
        std::size_t falta = esperado.size() - lido.size();
        ssize_t n = read(l.le, buf, falta < sizeof buf ? falta : sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            erro = "output ended before [" + visivel(esperado.substr(lido.size())) + "]";
            return false;
        }
        lido.append(buf, static_cast<std::size_t>(n));
        if (esperado.compare(0, lido.size(), lido) != 0) {
            erro = "expected [" + visivel(esperado) + "] got [" + visivel(lido) + "]";
            return false;
        }
    }
    return true;
}

// After the program's last byte: the output must end, and nothing else come.
bool le_fim(lado& l, int prazo_ms, std::string& erro)
{
    long limite = agora_ms() + prazo_ms;
    for (;;) {
        long resta = limite - agora_ms();
        pollfd p{l.le, POLLIN, 0};
        int r = resta > 0 ? poll(&p, 1, static_cast<int>(resta)) : 0;
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0) {
            erro = "the output did not end";
            return false;
        }
        char buf[256];
        ssize_t n = read(l.le, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        erro = "more output than expected: [" +
               visivel(std::string_view(buf, static_cast<std::size_t>(n))) + "]";
        return false;
    }
}

bool escreve_tudo(int fd, std::string_view t)
{
    while (!t.empty()) {
        ssize_t n = write(fd, t.data(), t.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        t.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void executa(const char* programa)
{
    std::signal(SIGPIPE, SIG_DFL);  // as the program would find it
    execl(programa, programa, static_cast<char*>(nullptr));
    _exit(127);
}

// modo is one of the usage's five.
bool inicia(lado& l, const char* modo, const char* programa)
{
    const bool ambos = std::strcmp(modo, "terminal") == 0;
    const bool nao_bloqueantes = std::strcmp(modo, "pipes-nao-bloqueantes") == 0;
    l.entrada_terminal = ambos || std::strcmp(modo, "entrada-terminal") == 0;
    l.saida_terminal = ambos || std::strcmp(modo, "saida-terminal") == 0;
    l.eco = ambos;
    l.mestre = -1;
    if (ambos) {
        pid_t pid = forkpty(&l.mestre, nullptr, nullptr, nullptr);
        if (pid < 0)
            return false;
        if (pid == 0)
            executa(programa);
        l.pid = pid;
        l.le = l.escreve = l.mestre;
        return true;
    }
    int escravo = -1;
    if (l.entrada_terminal || l.saida_terminal) {
        if (openpty(&l.mestre, &escravo, nullptr, nullptr, nullptr) != 0)
            return false;
        termios t{};
        tcgetattr(escravo, &t);
        t.c_lflag &= ~static_cast<tcflag_t>(ECHO);  // the echo would go nowhere here
        tcsetattr(escravo, TCSANOW, &t);
    }
    int entra[2], sai[2];
    if (pipe(entra) != 0 || pipe(sai) != 0)
        return false;
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        setsid();
        dup2(l.entrada_terminal ? escravo : entra[0], STDIN_FILENO);
        dup2(l.saida_terminal ? escravo : sai[1], STDOUT_FILENO);
        for (int fd : {STDIN_FILENO, STDOUT_FILENO})
            if (nao_bloqueantes)
                fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        for (int fd : {entra[0], entra[1], sai[0], sai[1], escravo, l.mestre})
            if (fd > STDERR_FILENO)
                close(fd);
        executa(programa);
    }
    if (escravo >= 0)
        close(escravo);
    close(entra[0]);
    close(sai[1]);
    l.pid = pid;
    l.le = l.saida_terminal ? l.mestre : sai[0];
    l.escreve = l.entrada_terminal ? l.mestre : entra[1];
    if (l.saida_terminal)
        close(sai[0]);
    if (l.entrada_terminal)
        close(entra[1]);
    return true;
}

// Waits for the program to end; returns its wait status, or -1 if it had to
// be killed.
int espera_fim(pid_t pid, int prazo_ms)
{
    long limite = agora_ms() + prazo_ms;
    int st = 0;
    while (agora_ms() < limite) {
        pid_t r = waitpid(pid, &st, WNOHANG);
        if (r == pid)
            return st;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
    return -1;
}

bool roda(const cenario& c, const char* modo, const char* programa, std::string& erro)
{
    constexpr int PRAZO_MS = 20000;  // generous: the sanitized build starts slowly
    lado l{};
    if (!inicia(l, modo, programa)) {
        erro = std::string("cannot start the program: ") + std::strerror(errno);
        return false;
    }
    bool ok = true;
    for (const passo& p : c.passos) {
        std::string espera = l.saida_terminal ? como_no_terminal(p.espera) : p.espera;
        if (!le_exato(l, espera, PRAZO_MS, erro)) {
            ok = false;
            break;
        }
        if (p.resposta.empty())
            continue;
        if (p.resposta == FIM && !l.entrada_terminal) {
            close(l.escreve);
            l.escreve = -1;
        } else {
            ok = escreve_tudo(l.escreve, p.resposta);
            // The terminal echoes the line as it is typed.
            if (ok && l.eco)
                ok = le_exato(l, como_no_terminal(p.resposta), PRAZO_MS, erro);
        }
        if (!ok)
            break;
    }
    // The shell's prompt starts on a fresh line: always when the output is a
    // terminal, and where Ctrl-D ended the input at one.
    if (ok && l.saida_terminal)
        ok = le_exato(l, "\r\n", PRAZO_MS, erro);
    else if (ok && l.entrada_terminal && c.fim_com_ctrl_d)
        ok = le_exato(l, "\n", PRAZO_MS, erro);
    if (ok)
        ok = le_fim(l, PRAZO_MS, erro);
    if (!l.entrada_terminal && l.escreve >= 0)
        close(l.escreve);
    int st = espera_fim(l.pid, PRAZO_MS);
    if (l.le != l.mestre)
        close(l.le);
    if (l.mestre >= 0)
        close(l.mestre);
    if (ok && st == -1) {
        erro = "the program did not end";
        ok = false;
    } else if (ok && !(WIFEXITED(st) && WEXITSTATUS(st) == 0)) {
        erro = "the program ended with wait status " + std::to_string(st) + ", not exit status 0";
        ok = false;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    bool conhecido = false;
    for (const char* m :
         {"terminal", "pipes", "pipes-nao-bloqueantes", "saida-terminal", "entrada-terminal"})
        conhecido = conhecido || (argc == 3 && std::strcmp(argv[1], m) == 0);
    if (!conhecido) {
        std::fprintf(stderr,
                     "usage: %s terminal|pipes|pipes-nao-bloqueantes|saida-terminal|"
                     "entrada-terminal PROGRAM\n",
                     argv[0]);
        return 2;
    }
    // A program that dies early must fail a check, not end this one.
    std::signal(SIGPIPE, SIG_IGN);
    const bool digitado =
        std::strcmp(argv[1], "terminal") == 0 || std::strcmp(argv[1], "entrada-terminal") == 0;
    int falhas = 0;
    for (const cenario& c : cenarios()) {
        if (c.so_no_terminal && !digitado)
            continue;
        std::string erro;
        bool ok = roda(c, argv[1], argv[2], erro);
        std::printf("%s: %s: %s\n", ok ? "ok" : "FAILED", argv[1], c.nome);
        if (!ok) {
            std::printf("  %s\n", erro.c_str());
            ++falhas;
        }
    }
    return falhas == 0 ? 0 : 1;
}
