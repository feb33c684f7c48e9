// The dialogue driven in process over a real file descriptor, where words
// arrive in blocks and may be split between two reads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

#include "console/console.hpp"
#include "tests/apoio.hpp"
#include "tests/textos.hpp"

namespace {

// Every word length around the limit, placed so that the word straddles the
// boundary between two reads of the input.
TEST(Blocos, WordsSplitBetweenReads)
{
    constexpr std::size_t bloco = sizeof(entrada::buf);
    for (std::size_t tamanho : {1u, 28u, 29u, 30u, 31u, 200u}) {
        for (std::size_t antes : {1u, 15u, 28u, 29u, 30u}) {
            std::string palavra(tamanho, 'k');
            std::string prefixo = "1\ninfo\n";
            std::size_t preenche = bloco - antes - prefixo.size();
            std::string texto(preenche, ' ');
            texto.append(prefixo).append(palavra).append("\n3\n");
            texto.append(palavra, 0, 29).append("\n0\n");
            const conversa r = dialoga(texto, {.descritor = true});
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(dialoga(texto, {.modo = antevisao::sempre, .descritor = true}), r);
            const std::string& saida_texto = r.saida;
            bool aceita = tamanho <= 29;
            EXPECT_EQ(saida_texto.find(" * A Palavra inserida foi: " + palavra + " (info)\n") !=
                          std::string::npos,
                      aceita)
                << tamanho << " " << antes;
            EXPECT_EQ(saida_texto.find("cancelada") != std::string::npos, !aceita);
            EXPECT_EQ(saida_texto.find("eh: info\n") != std::string::npos, aceita);
        }
    }
}

// A number split between reads is still one number: the digits at the end
// of the bytes read so far are not all of it.
TEST(Blocos, OptionSplitBetweenReads)
{
    constexpr std::size_t bloco = sizeof(entrada::buf);
    const std::string inicio = std::string(BANNER) + std::string(MENU) + std::string(OPCAO);
    const std::string ciclo = std::string(SEPARADOR) + std::string(MENU) + std::string(OPCAO);
    const struct {
        std::string antes, depois;  // the first read ends between them
        std::string esperado;
    } casos[] = {
        // The first option, read when nothing has been read yet.
        {std::string(bloco - 1, '\n') + "0", "0000000000000000005\n0\n",
         inicio + std::string(LISTAGEM) + ciclo + std::string(SEPARADOR)},
        // An option after a command, its first digit already in the buffer:
        // 12 is refused and asked again.
        {std::string(bloco - 5, '\n') + "3 a 1", "2\n0\n",
         inicio + std::string(BUSCA) + std::string(AUSENTE) + ciclo + std::string(OPCAO) +
             std::string(SEPARADOR)},
        {std::string(bloco - 5, '\n') + "3 a 0", "3 a 0\n",
         inicio + std::string(BUSCA) + std::string(AUSENTE) + ciclo + std::string(BUSCA) +
             std::string(AUSENTE) + ciclo + std::string(SEPARADOR)},
    };
    for (const auto& c : casos) {
        ASSERT_EQ(c.antes.size(), bloco);
        for (antevisao modo : {antevisao::automatica, antevisao::sempre})
            EXPECT_EQ(dialoga(c.antes + c.depois, {.modo = modo, .descritor = true}),
                      (conversa{c.esperado, 0}))
                << "[" << c.antes.substr(bloco - 5) << "|" << c.depois << "]";
    }
}

// Under AddressSanitizer an allocation too large to make stops the run.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool COM_ASAN = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool COM_ASAN = true;
#else
constexpr bool COM_ASAN = false;
#endif
#else
constexpr bool COM_ASAN = false;
#endif

// The caller's own new-handler: counts its calls, and lets the allocation
// that called it fail.
std::atomic<int> recusas{0};

void recusa()
{
    recusas.fetch_add(1, std::memory_order_relaxed);
    std::set_new_handler(nullptr);
}

// A dialogue over the caller's map leaves the process as it found it: the
// listing, which went into the dialogue's output, writes to standard output
// outside it, and memory that cannot be had reaches the caller's new-handler.
TEST(Dialogo, PutsBackTheListingsSinkAndTheNewHandler)
{
    std::new_handler anterior = std::set_new_handler(recusa);
    tipo_mapa* m = DefinirMapa();
    EXPECT_EQ(dialoga("1 felino gato 5 0\n", {.mapa = m}).status, 0);

    EXPECT_EQ(na_saida_padrao([m] { Imprime(m); }), "\n gato (felino) \n ");
    EXPECT_EQ(std::get_new_handler(), recusa);
    auto e = search("gato", m);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->informacao, "felino");
    if constexpr (!COM_ASAN) {
        void* enorme = ::operator new (std::size_t{1} << 62, std::nothrow);
        EXPECT_EQ(enorme, nullptr);
        EXPECT_EQ(recusas.load(), 1);
    }
    std::set_new_handler(anterior);
    DestruirMapa(m);
}

// What follows the first option prompt tells which option was taken: each
// command starts with a text of its own, a refused option with the prompt.
std::string escolhida(const std::string& texto)
{
    const std::string inicio = std::string(BANNER) + std::string(MENU) + std::string(OPCAO);
    const conversa d = dialoga(texto);
    if (d.status != 0)
        return "<status " + std::to_string(d.status) + ">";
    const std::string& r = d.saida;
    if (r.compare(0, inicio.size(), inicio) != 0)
        return "<no banner>";
    std::string_view resto = std::string_view(r).substr(inicio.size());
    const std::pair<std::string_view, const char*> comandos[] = {
        {OPCAO, "refused"},
        {" Por favor forneca o elemento a ser inserido", "1"},
        {"Por favor forneca o elemento a ser removido", "2"},
        {"   Para buscar", "3"},
        {" Para substituir", "4"},
        {LISTAGEM, "5"},
        {SEPARADOR, "0"},
    };
    for (const auto& [comeco, nome] : comandos)
        if (resto.substr(0, comeco.size()) == comeco)
            return nome;
    return "<other: " + std::string(resto.substr(0, 40)) + ">";
}

TEST(Opcao, EachOptionTextTakesTheRightCommandOrIsRefused)
{
    const std::pair<const char*, const char*> casos[] = {
        {"0", "0"},
        {"1", "1"},
        {"2", "2"},
        {"3", "3"},
        {"4", "4"},
        {"5", "5"},
        {"6", "refused"},
        {"7", "refused"},
        {"8", "refused"},
        {"9", "refused"},
        {"10", "refused"},
        {"19", "refused"},
        {"20", "refused"},
        {"30", "refused"},
        {"40", "refused"},
        {"50", "refused"},
        {"60", "refused"},
        {"99", "refused"},
        {"00", "0"},
        {"03", "3"},
        {"0000000000000000000000000000005", "5"},
        {"+3", "3"},
        {"-0", "0"},
        {"+0", "0"},
        {"-1", "refused"},
        {"-3", "refused"},
        {"+", "refused"},
        {"-", "refused"},
        {"++3", "refused"},
        {"--3", "refused"},
        {"+-3", "refused"},
        {"-+3", "refused"},
        {"2147483648", "refused"},
        {"2147483651", "refused"},
        {"-2147483648", "refused"},
        {"-2147483647", "refused"},
        {"4294967296", "refused"},
        {"4294967297", "refused"},
        {"4294967299", "refused"},
        {"-4294967295", "refused"},
        {"-4294967296", "refused"},
        {"18446744073709551616", "refused"},
        {"18446744073709551619", "refused"},
        {"-18446744073709551615", "refused"},
        {"36893488147419103235", "refused"},
        {"abc", "refused"},
        {"3abc", "3"},
    };
    for (const auto& [texto, esperada] : casos)
        EXPECT_EQ(escolhida(std::string(texto) + "\n"), esperada) << "[" << texto << "]";
}

// The shell's prompt after a run at a terminal starts a line of its own,
// whether option 0 or the end of input ended it; a file or a pipe gets the
// dialogue alone, but for the line feed that Ctrl-D at a terminal earns.
TEST(Fim, ARunAtATerminalEndsWithALineFeed)
{
    const std::string sair =
        std::string(BANNER) + std::string(MENU) + std::string(OPCAO) + std::string(SEPARADOR);
    const std::string fim = std::string(BANNER) + std::string(MENU) + std::string(OPCAO);
    struct caso {
        const char* entrada;
        bool saida_terminal, entrada_terminal;
        std::string esperado;
    };
    const caso casos[] = {
        {"0\n", false, false, sair},   {"0\n", true, false, sair + "\n"},
        {"0\n", false, true, sair},    {"0\n", true, true, sair + "\n"},
        {"", false, false, fim},       {"", true, false, fim + "\n"},
        {"", false, true, fim + "\n"}, {"", true, true, fim + "\n"},
    };
    for (const caso& c : casos)
        EXPECT_EQ(dialoga(c.entrada, {.saida_terminal = c.saida_terminal,
                                      .entrada_terminal = c.entrada_terminal}),
                  (conversa{c.esperado, 0}))
            << "[" << c.entrada << "] output at a terminal " << c.saida_terminal
            << ", input at a terminal " << c.entrada_terminal;
}

// A long dialogue: insertions, look-ups and listings that grow, so that the
// output is many times a pipe's capacity.
std::string dialogo_longo()
{
    std::string t;
    for (int i = 0; i < 3000; ++i) {
        t += "1 i" + std::to_string(i) + " k" + std::to_string((i * 7919) % 3001) + "\n";
        t += "3 k" + std::to_string(i) + "\n";
        if (i % 500 == 0)
            t += "5\n";
    }
    return t + "5\n0\n";
}

// Runs the dialogue over two pipes held by threads that write its input
// and read its output in small pieces, now and then pausing; returns what
// the reader got.
std::string por_pipes(const std::string& texto, bool nao_bloqueantes, int& status)
{
    int entra[2], sai[2];
    EXPECT_EQ(pipe(entra), 0);
    EXPECT_EQ(pipe(sai), 0);
    if (nao_bloqueantes) {
        fcntl(entra[0], F_SETFL, fcntl(entra[0], F_GETFL) | O_NONBLOCK);
        fcntl(sai[1], F_SETFL, fcntl(sai[1], F_GETFL) | O_NONBLOCK);
    }
    // The signals go to this thread alone, the one that runs the dialogue.
    sigset_t alarme;
    sigemptyset(&alarme);
    sigaddset(&alarme, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarme, nullptr);
    std::thread escritor([&texto, w = entra[1]] {
        constexpr std::size_t PEDACO = 997;
        for (std::size_t i = 0; i < texto.size(); i += PEDACO) {
            std::size_t n = std::min(PEDACO, texto.size() - i);
            (void)!write(w, texto.data() + i, n);
            if (i % (16 * PEDACO) == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        close(w);
    });
    std::string recebido;
    std::thread leitor([&recebido, r = sai[0]] {
        char b[1500];
        ssize_t n;
        int vezes = 0;
        while ((n = read(r, b, sizeof b)) > 0) {
            recebido.append(b, static_cast<std::size_t>(n));
            if (++vezes % 32 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    pthread_sigmask(SIG_UNBLOCK, &alarme, nullptr);
    static entrada in;
    static saida out;
    abre_saida(out, sai[1]);
    abre_entrada(in, entra[0], false, &out);
    status = dialogo(in, out);
    close(sai[1]);
    escritor.join();
    leitor.join();
    close(entra[0]);
    close(sai[0]);
    return recebido;
}

std::atomic<long> alarmes{0};

extern "C" void conta_alarme(int)
{
    alarmes.fetch_add(1, std::memory_order_relaxed);
}

// A handler installed without SA_RESTART makes every blocked read and write
// of the dialogue fail with EINTR, thousands of times over the run; the
// output is still the dialogue's, byte for byte, nothing lost or repeated.
TEST(Falhas, SignalsInterruptReadsAndWritesMidDialogue)
{
    const std::string texto = dialogo_longo();
    const conversa feita = dialoga(texto);
    ASSERT_EQ(feita.status, 0);
    const std::string& esperado = feita.saida;
    struct sigaction sa {};
    sa.sa_handler = conta_alarme;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocked call fails with EINTR
    struct sigaction antes {};
    sigaction(SIGALRM, &sa, &antes);
    itimerval cada{{0, 200}, {0, 200}};
    setitimer(ITIMER_REAL, &cada, nullptr);
    int status = -1;
    std::string recebido = por_pipes(texto, false, status);
    itimerval parado{};
    setitimer(ITIMER_REAL, &parado, nullptr);
    sigaction(SIGALRM, &antes, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_GT(alarmes.load(), 10);
    EXPECT_EQ(recebido.size(), esperado.size());
    EXPECT_TRUE(recebido == esperado);
}

// Both descriptors left non-blocking, as an earlier program may leave them:
// each is waited on, and the dialogue is whole.
TEST(Falhas, NonBlockingInputAndOutputLoseNothing)
{
    const std::string texto = dialogo_longo();
    const conversa feita = dialoga(texto);
    ASSERT_EQ(feita.status, 0);
    const std::string& esperado = feita.saida;
    int status = -1;
    std::string recebido = por_pipes(texto, true, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(recebido.size(), esperado.size());
    EXPECT_TRUE(recebido == esperado);
}

}  // namespace
