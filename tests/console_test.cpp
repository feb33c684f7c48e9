// The dialogue driven in process over a real file descriptor, where words
// arrive in blocks and may be split between two reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "console/console.hpp"

namespace {

// Runs the dialogue with the given bytes behind a file descriptor.
std::string dialoga(const std::string& entrada_texto)
{
    std::FILE* f = std::tmpfile();
    std::fwrite(entrada_texto.data(), 1, entrada_texto.size(), f);
    std::rewind(f);
    static entrada in;
    static saida out;
    std::string texto;
    abre_saida(out, texto);
    abre_entrada(in, fileno(f), false, &out);
    EXPECT_EQ(dialogo(in, out), 0);
    std::fclose(f);
    return texto;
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
