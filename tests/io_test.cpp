// The io layer as its header promises it, over memory and over descriptors.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "io/io.hpp"
#include "tests/apoio.hpp"

namespace {

constexpr std::size_t BLOCO = sizeof(entrada::buf);
constexpr std::size_t MAX = 29;

// Large records, kept out of the stack.
entrada in;
saida out;

std::string palavra(entrada& e)
{
    char destino[MAX + 1];
    lido r = le_palavra(e, destino, MAX);
    if (r == lido::fim)
        return "<fim>";
    if (r == lido::longa)
        return destino[0] == '\0' ? "<longa>" : "<longa nao vazia>";
    return destino;
}

TEST(LePalavra, WhiteSpaceBytesAndWordBytesAtTheBordersOfTheSet)
{
    for (int b : {0x08, 0x0E, 0x1F, 0x7F, 0xA0, 0xFF}) {
        std::string texto = std::string("a") + static_cast<char>(b) + "c";
        abre_entrada(in, texto.data(), texto.size(), nullptr);
        EXPECT_EQ(palavra(in), texto) << "byte " << b;
        EXPECT_EQ(palavra(in), "<fim>") << "byte " << b;
    }
    for (int b : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x00}) {
        std::string texto = std::string("a") + static_cast<char>(b) + "c";
        abre_entrada(in, texto.data(), texto.size(), nullptr);
        EXPECT_EQ(palavra(in), "a") << "byte " << b;
        EXPECT_EQ(palavra(in), "c") << "byte " << b;
        EXPECT_EQ(palavra(in), "<fim>") << "byte " << b;
    }
}

TEST(LePalavra, AWordThatEndOfInputEndsIsAWholeWord)
{
    const std::string texto = "  felino ga";
    abre_entrada(in, texto.data(), texto.size(), nullptr);
    EXPECT_EQ(palavra(in), "felino");
    EXPECT_EQ(palavra(in), "ga");
    EXPECT_EQ(palavra(in), "<fim>");
    EXPECT_FALSE(in.erro);
}

// A word of 29 bytes fits, one of 30 is consumed whole and leaves the word
// buffer empty, also when it starts in one block of input and ends in the
// next, where the first part was already copied.
TEST(LePalavra, AWordTooLongLeavesTheBufferEmptyAcrossABlockBoundary)
{
    for (std::size_t tamanho : {29u, 30u, 45u, 100000u}) {
        for (std::size_t antes : {1u, 20u, 29u}) {
            std::string texto(BLOCO - antes, ' ');
            texto.append(tamanho, 'k').append(" seguinte");
            int fd = descritor(texto);
            abre_entrada(in, fd, false, nullptr);
            std::string esperada = tamanho <= MAX ? std::string(tamanho, 'k') : "<longa>";
            EXPECT_EQ(palavra(in), esperada) << tamanho << " " << antes;
            EXPECT_EQ(palavra(in), "seguinte") << tamanho << " " << antes;
            EXPECT_EQ(palavra(in), "<fim>");
            close(fd);
        }
    }
}

struct caso_numero {
    const char* texto;
    numero resultado;
    std::int64_t valor;  // when lido; beyond what 32 bits hold, only its side counts
    const char* depois;  // the next word
};

// Beyond the 32-bit range: a value that no 32-bit integer holds, signed or
// not, so that it cannot pass for one in range whichever the caller uses.
constexpr std::int64_t ACIMA = std::int64_t{UINT32_MAX} + 1;
constexpr std::int64_t ABAIXO = -ACIMA;

TEST(LeInteiro, SignsDigitsAndValuesBeyondThe32BitRange)
{
    const caso_numero casos[] = {
        {"7", numero::lido, 7, "<fim>"},
        {"  \n\t 42 x", numero::lido, 42, "x"},
        {"3abc", numero::lido, 3, "abc"},
        {"0005", numero::lido, 5, "<fim>"},
        {"+5", numero::lido, 5, "<fim>"},
        {"-5", numero::lido, -5, "<fim>"},
        {"-0", numero::lido, 0, "<fim>"},
        {"2147483647", numero::lido, INT32_MAX, "<fim>"},
        {"-2147483648", numero::lido, INT32_MIN, "<fim>"},
        {"2147483648", numero::lido, 2147483648, "<fim>"},
        {"-2147483649", numero::lido, -2147483649, "<fim>"},
        {"3000000000", numero::lido, 3000000000, "<fim>"},
        {"4294967295", numero::lido, UINT32_MAX, "<fim>"},
        {"30000000000", numero::lido, ACIMA, "<fim>"},
        {"-30000000000", numero::lido, ABAIXO, "<fim>"},
        {"4294967296", numero::lido, ACIMA, "<fim>"},
        {"4294967301", numero::lido, ACIMA, "<fim>"},
        {"-4294967301", numero::lido, ABAIXO, "<fim>"},
        {"18446744073709551616", numero::lido, ACIMA, "<fim>"},
        {"18446744073709551621", numero::lido, ACIMA, "<fim>"},
        {"-18446744073709551621", numero::lido, ABAIXO, "<fim>"},
        {"99999999999999999999999999999999999999990", numero::lido, ACIMA, "<fim>"},
        {"abc 5", numero::invalido, 0, "5"},
        {"+ 5", numero::invalido, 0, "5"},
        {"- 5", numero::invalido, 0, "5"},
        {"--5 6", numero::invalido, 0, "6"},
        {"+-5 6", numero::invalido, 0, "6"},
        {"-", numero::invalido, 0, "<fim>"},
        {"x5", numero::invalido, 0, "<fim>"},
        {"", numero::fim, 0, "<fim>"},
        {" \n ", numero::fim, 0, "<fim>"},
    };
    for (const caso_numero& c : casos) {
        std::string texto = c.texto;
        abre_entrada(in, texto.data(), texto.size(), nullptr);
        std::int64_t v = 12345;
        EXPECT_EQ(le_inteiro(in, v), c.resultado) << "[" << c.texto << "]";
        if (c.resultado == numero::lido) {
            if (c.valor == ACIMA)
                EXPECT_GE(v, ACIMA) << "[" << c.texto << "]";
            else if (c.valor == ABAIXO)
                EXPECT_LE(v, ABAIXO) << "[" << c.texto << "]";
            else
                EXPECT_EQ(v, c.valor) << "[" << c.texto << "]";
        }
        EXPECT_EQ(palavra(in), c.depois) << "[" << c.texto << "]";
    }
}

// The sign, or some digits, in one block of input and the rest in the next.
TEST(LeInteiro, ANumberSplitBetweenTwoReads)
{
    for (const char* numero_texto : {"-3", "+3", "12", "0000000004", "987654321"}) {
        const std::string n = numero_texto;
        for (std::size_t corte = 1; corte < n.size(); ++corte) {
            std::string texto(BLOCO - corte, '\n');
            texto.append(n).append(" fim");
            int fd = descritor(texto);
            abre_entrada(in, fd, false, nullptr);
            std::int64_t v = 0;
            EXPECT_EQ(le_inteiro(in, v), numero::lido) << n << " " << corte;
            EXPECT_EQ(v, std::stoll(n)) << n << " " << corte;
            EXPECT_EQ(palavra(in), "fim") << n << " " << corte;
            close(fd);
        }
    }
}

TEST(Entrada, AReadErrorEndsTheInputAndIsTold)
{
    int fd = open("/", O_RDONLY | O_DIRECTORY);
    EXPECT_GE(fd, 0);
    abre_entrada(in, fd, false, nullptr);
    std::int64_t v = 0;
    EXPECT_EQ(le_inteiro(in, v), numero::fim);
    EXPECT_TRUE(in.erro);
    EXPECT_EQ(palavra(in), "<fim>");
    close(fd);

    int p[2];
    ASSERT_EQ(pipe(p), 0);
    close(p[1]);
    abre_entrada(in, p[0], false, nullptr);
    EXPECT_EQ(palavra(in), "<fim>");
    EXPECT_FALSE(in.erro) << "end of input is no error";
    close(p[0]);
}

// After the end of input no read is made: a terminal would wait for a
// second Ctrl-D.  Here a descriptor that would fail takes the place of the
// one that ended, and the failure never shows.
TEST(Entrada, EndOfInputIsRemembered)
{
    int fd = descritor("1 x");
    abre_entrada(in, fd, false, nullptr);
    EXPECT_EQ(palavra(in), "1");
    EXPECT_EQ(palavra(in), "x");
    EXPECT_EQ(palavra(in), "<fim>");
    int diretorio = open("/", O_RDONLY | O_DIRECTORY);
    EXPECT_GE(diretorio, 0);
    dup2(diretorio, fd);
    close(diretorio);
    std::int64_t v = 0;
    EXPECT_EQ(le_inteiro(in, v), numero::fim);
    EXPECT_EQ(palavra(in), "<fim>");
    EXPECT_FALSE(in.erro);
    close(fd);
}

// A writer that is slow to start, behind a non-blocking descriptor.
TEST(Entrada, ANonBlockingDescriptorIsWaitedOn)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    fcntl(p[0], F_SETFL, fcntl(p[0], F_GETFL) | O_NONBLOCK);
    std::thread escritor([w = p[1]] {
        for (const char* t : {"um ", "dois", " tres"}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            (void)!write(w, t, std::char_traits<char>::length(t));
        }
        close(w);
    });
    abre_entrada(in, p[0], false, nullptr);
    EXPECT_EQ(palavra(in), "um");
    EXPECT_EQ(palavra(in), "dois");
    EXPECT_EQ(palavra(in), "tres");
    EXPECT_EQ(palavra(in), "<fim>");
    EXPECT_FALSE(in.erro);
    escritor.join();
    close(p[0]);
}

std::string conteudo(int fd)
{
    std::string r;
    lseek(fd, 0, SEEK_SET);
    char b[4096];
    ssize_t n;
    while ((n = read(fd, b, sizeof b)) > 0)
        r.append(b, static_cast<std::size_t>(n));
    return r;
}

// Once a write has failed, later output is dropped, even where it could now
// be written; set up again, the record writes afresh.
TEST(Saida, AWriteThatFailedStaysFailed)
{
    int fd = open("/dev/full", O_WRONLY);
    EXPECT_GE(fd, 0);
    abre_saida(out, fd);
    escreve(out, "perdido");
    EXPECT_FALSE(descarrega(out));
    int arquivo = descritor("");
    dup2(arquivo, fd);
    escreve(out, "depois");
    EXPECT_FALSE(descarrega(out));
    EXPECT_EQ(conteudo(fd), "");

    abre_saida(out, fd);
    escreve(out, "de novo");
    EXPECT_TRUE(descarrega(out));
    EXPECT_EQ(conteudo(fd), "de novo");
    int cheio = open("/dev/full", O_WRONLY);
    dup2(cheio, fd);
    close(cheio);
    escreve(out, "perdido");
    EXPECT_FALSE(descarrega(out));
    std::string texto;
    abre_saida(out, texto);
    escreve(out, "na memoria");
    EXPECT_TRUE(descarrega(out));
    EXPECT_EQ(texto, "na memoria");
    close(fd);
    close(arquivo);
}

// A reader that is slow, behind a non-blocking descriptor: every byte
// arrives, in order, however many times the pipe is full.
TEST(Saida, ANonBlockingDescriptorIsWaitedOn)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    fcntl(p[1], F_SETFL, fcntl(p[1], F_GETFL) | O_NONBLOCK);
    std::string enviado;
    for (int i = 0; enviado.size() < 1000000; ++i)
        enviado += std::to_string(i) + ' ';
    std::string recebido;
    std::thread leitor([r = p[0], &recebido] {
        // Long enough for the pipe to fill.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        char b[1000];
        ssize_t n;
        while ((n = read(r, b, sizeof b)) > 0) {
            recebido.append(b, static_cast<std::size_t>(n));
            if (recebido.size() % 64 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    abre_saida(out, p[1]);
    for (std::size_t i = 0; i < enviado.size(); i += 1000)
        escreve(out, enviado.data() + i, std::min<std::size_t>(1000, enviado.size() - i));
    EXPECT_TRUE(descarrega(out));
    close(p[1]);
    leitor.join();
    close(p[0]);
    EXPECT_TRUE(recebido == enviado) << recebido.size() << " of " << enviado.size() << " bytes";
}

}  // namespace
