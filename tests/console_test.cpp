// The dialogue driven in process over a real file descriptor, where words
// arrive in blocks and may be split between two reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "console/console.hpp"

namespace {

// Runs the dialogue with the given bytes behind a file descriptor.
std::string dialoga(const std::string& entrada_texto, antevisao modo = antevisao::automatica)
{
    std::FILE* f = std::tmpfile();
    std::fwrite(entrada_texto.data(), 1, entrada_texto.size(), f);
    std::rewind(f);
    static entrada in;
    static saida out;
    std::string texto;
    abre_saida(out, texto);
    abre_entrada(in, fileno(f), false, &out);
    EXPECT_EQ(dialogo(in, out, modo), 0);
    std::fclose(f);
    return texto;
}

// The same bytes held in memory.
std::string dialoga_em_memoria(const std::string& entrada_texto, antevisao modo)
{
    static entrada in;
    static saida out;
    std::string texto;
    abre_saida(out, texto);
    abre_entrada(in, entrada_texto.data(), entrada_texto.size(), &out);
    EXPECT_EQ(dialogo(in, out, modo), 0);
    return texto;
}

// Walking ahead guesses the keys from the bytes at hand; whatever it guesses,
// the dialogue reads and writes the same.
TEST(Antevisao, NeverChangesTheDialogue)
{
    constexpr std::size_t bloco = sizeof(entrada::buf);
    const std::string longa(30, 'L');
    const std::string carga = [] {
        std::string t;
        for (int i = 0; i < 40; ++i)
            t += "1 i" + std::to_string(i) + " k" + std::to_string(i * 37 % 41) + "\n";
        return t;
    }();
    const std::string casos[] = {
        carga + "3 k5 3 k99 2 k7 3 k7 4 k8 nova 3 k8 5 0\n",
        // A word too long cancels its command: the next word is an option.
        carga + "1 " + longa + " 3 k3 1 info " + longa + " 3 3 k4 4 " + longa + " 3 0\n",
        // Bad options are skipped, numbers out of range too.
        carga + "x 9 -1 +3 k1 7 00003 k2 abc 2 k2 3 k2 0\n",
        // Two words on a line, tabs, CR and NUL as separators.
        carga + "3\tk1 k2\r\n3 k3" + std::string(1, '\0') + "3 k4\v3\fk5 0",
        // Option 0 ends the dialogue; what follows it is never read.
        carga + "3 k1 0 3 k2 1 a b\n",
        // Input ending within a command.
        carga + "3 k1 1 info",
        carga + "4 k1",
        // A command cut off by the end of a block of input.
        std::string(bloco - carga.size() - 9, ' ') + carga + "3 k12 3 k" + std::string(40, '1') +
            " 3 k13 0\n",
    };
    for (const auto& caso : casos) {
        std::string esperado = dialoga(caso, antevisao::nunca);
        EXPECT_EQ(dialoga(caso, antevisao::sempre), esperado);
        EXPECT_EQ(dialoga_em_memoria(caso, antevisao::sempre), esperado);
        EXPECT_EQ(dialoga_em_memoria(caso, antevisao::nunca), esperado);
    }
}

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
            std::string saida_texto = dialoga(texto);
            EXPECT_EQ(dialoga(texto, antevisao::sempre), saida_texto);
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

// A number split between reads is still one number.
TEST(Blocos, OptionSplitBetweenReads)
{
    constexpr std::size_t bloco = sizeof(entrada::buf);
    std::string texto = std::string(bloco - 1, '\n') + "00000000000000000005\n0\n";
    std::string saida_texto = dialoga(texto);
    EXPECT_NE(saida_texto.find("O nosso Mapa eh o que segue"), std::string::npos);
}

}  // namespace
