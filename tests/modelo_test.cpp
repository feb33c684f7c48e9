// The program's dialogue against the plain rendering of it that the fuzz
// target also uses (tests/modelo_dialogo.hpp): on every transcript, where
// the rendering must give the transcript's bytes too, and on random scripts
// of every command, refusals, bad options, long words, odd white space and
// input that stops anywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "tests/apoio.hpp"
#include "tests/modelo_dialogo.hpp"

namespace {

std::string le_arquivo(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The listing of the entries the rendering holds at the end.
std::string listagem(const dialogo_esperado& e)
{
    std::string r;
    for (const auto& [chave, informacao] : e.mapa)
        r.append("\n ").append(chave).append(" (").append(informacao).append(") \n ");
    return r;
}

// Runs the program's dialogue over memory and compares its output and the
// entries it leaves with the rendering's; returns the output.
std::string confere(const std::string& entrada_texto, const dialogo_esperado& esperado,
                    const std::string& nome)
{
    tipo_mapa* m = DefinirMapa();
    const conversa d = dialoga(entrada_texto, {.mapa = m});
    EXPECT_EQ(d.status, 0) << nome;
    const std::string& texto = d.saida;
    EXPECT_TRUE(texto == esperado.saida) << nome << ": the program and the rendering differ";
    std::string entradas;
    {
        captura c;
        Imprime(m, c.s);
        entradas = c.fim();
    }
    EXPECT_EQ(entradas, listagem(esperado)) << nome;
    DestruirMapa(m);
    return texto;
}

TEST(Modelo, GivesEveryTranscriptAndSoDoesTheProgram)
{
    int vistos = 0;
    for (const auto& arquivo : std::filesystem::directory_iterator(TRANSCRICOES)) {
        if (arquivo.path().extension() != ".in")
            continue;
        ++vistos;
        const std::string nome = arquivo.path().stem().string();
        const std::string entrada_texto = le_arquivo(arquivo.path());
        std::filesystem::path saida_arquivo = arquivo.path();
        saida_arquivo.replace_extension(".out");
        const dialogo_esperado esperado = modela_dialogo(entrada_texto);
        EXPECT_TRUE(esperado.saida == le_arquivo(saida_arquivo))
            << nome << ": the rendering differs from the transcript";
        confere(entrada_texto, esperado, nome);
    }
    EXPECT_GT(vistos, 0) << "no transcript in " << TRANSCRICOES;
}

// A random script: options, keys and information words, odd words, each
// followed by some white space; half of them end with option 0, and some
// are cut off anywhere.
std::string roteiro(std::mt19937& rng)
{
    static const std::vector<std::string> chaves = {
        "a", "ab", "abc", "B", "Zz", "\xE1gua", "\xE9", std::string(29, 'k'), "z"};
    static const std::vector<std::string> informacoes = {"x", "valor", "\xE3o",
                                                         std::string(29, 'i')};
    static const std::vector<std::string> estranhas = {
        "9",          "-1", "abc", "3x", "+2", "-", std::string(30, 'b'), std::string(300, 'c'),
        "99999999999"};
    static const std::vector<std::string> opcoes = {"1", "1", "2", "3", "4", "5", "5", "0"};
    static const std::vector<std::string> brancos = {
        "\n", " ", "\t", "\r\n", "\v", "\f", std::string(1, '\0'), "  \n\n"};
    auto um = [&rng](const std::vector<std::string>& v) -> const std::string& {
        return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)];
    };
    std::uniform_real_distribution<double> sorte(0, 1);
    std::string r;
    for (int i = std::uniform_int_distribution<int>(1, 120)(rng); i > 0; --i) {
        double x = sorte(rng);
        r += x < 0.35   ? um(opcoes)
             : x < 0.75 ? um(chaves)
             : x < 0.9  ? um(informacoes)
                        : um(estranhas);
        r += um(brancos);
    }
    if (sorte(rng) < 0.5)
        r += "0\n";
    if (sorte(rng) < 0.3)
        r.resize(std::uniform_int_distribution<std::size_t>(0, r.size())(rng));
    return r;
}

TEST(Modelo, AgreesWithTheProgramOnRandomScripts)
{
    std::mt19937 rng(2026);
    for (int i = 0; i < 400; ++i) {
        const std::string entrada_texto = roteiro(rng);
        confere(entrada_texto, modela_dialogo(entrada_texto), "script " + std::to_string(i));
        if (HasFailure()) {
            ADD_FAILURE() << "script " << i << ": [" << entrada_texto << "]";
            break;
        }
    }
}

}  // namespace
