// The dictionary's dialogue written the straightforward way, for the
// benchmarks only: std::map of std::string, iostreams, std::cin tied to
// std::cout so that every prompt is flushed before the program waits.  It
// answers every script byte for byte as dicionario does, so that the two can
// be timed on the same input.
//
// It is what a competent programmer writes for the job: no endl, iostreams
// unsynchronised with stdio, one lookup per question asked of the map.
#include <algorithm>
#include <climits>
#include <iostream>
#include <locale>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t PALAVRA_MAX = 29;

using dicionario = std::map<std::string, std::string>;

// Words are separated by the C locale's white space and by NUL, as in
// dicionario.
const std::ctype_base::mask* espacos()
{
    static std::ctype_base::mask tabela[std::ctype<char>::table_size];
    const std::ctype_base::mask* classica = std::ctype<char>::classic_table();
    std::copy(classica, classica + std::ctype<char>::table_size, tabela);
    tabela[0] |= std::ctype_base::space;
    return tabela;
}

enum class passo { segue, cancelado, fim };

// Prompts and reads one word; a word over 29 bytes cancels the command.
passo pergunta(const char* prompt, std::string& palavra)
{
    std::cout << prompt;
    if (!(std::cin >> palavra))
        return passo::fim;
    if (palavra.size() > PALAVRA_MAX) {
        std::cout << " * Palavra com mais de 29 caracteres: operacao cancelada\n ";
        return passo::cancelado;
    }
    return passo::segue;
}

// Consumes what is left of a word that did not read as a number.
void descarta_palavra()
{
    const auto& ct = std::use_facet<std::ctype<char>>(std::cin.getloc());
    for (;;) {
        int c = std::cin.peek();
        if (c == std::char_traits<char>::eof() ||
            ct.is(std::ctype_base::space, static_cast<char>(c)))
            return;
        std::cin.get();
    }
}

// Reads options until one from 0 to 5; -1 at end of input.
int le_opcao()
{
    for (;;) {
        std::cout << " Opcao: ";
        if (!(std::cin >> std::ws) || std::cin.eof())
            return -1;
        int opcao;
        if (std::cin >> opcao) {
            if (opcao >= 0 && opcao <= 5)
                return opcao;
            continue;
        }
        bool grande = opcao == INT_MAX || opcao == INT_MIN;
        std::cin.clear();
        // Too many digits is a number out of range, not a bad word: what
        // follows the digits is read afresh.
        if (!grande)
            descarta_palavra();
    }
}

passo insercao(dicionario& mapa)
{
    std::cout << " Por favor forneca o elemento a ser inserido na lista\n";
    std::string informacao, chave;
    passo p = pergunta("   informacao: ", informacao);
    if (p == passo::segue)
        p = pergunta("   chave: ", chave);
    if (p != passo::segue)
        return p;
    auto [it, novo] = mapa.try_emplace(chave, informacao);
    if (!novo) {
        std::cout
            << " A  insercao nao foi possivel, pois ja existe nesse mapa um elemento com a  mesma chave \n ";
        return passo::segue;
    }
    std::cout
        << " * Confirmacao...\n  * ...\n  * Insercao realizada com sucesso!!!...Obaaaaaa!!!\n "
        << " * A Palavra inserida foi: " << it->first << " (" << it->second << ")\n";
    return passo::segue;
}

passo remocao(dicionario& mapa)
{
    std::cout << "Por favor forneca o elemento a ser removido da lista \n";
    std::string chave;
    passo p = pergunta(" chave: ", chave);
    if (p != passo::segue)
        return p;
    auto it = mapa.find(chave);
    if (it == mapa.end()) {
        std::cout << " O elemento n\xE3o esta presente na lista\n ";
        return passo::segue;
    }
    std::cout << " * Confirmacao...\n  * ...\n  * Remocao realizada com sucesso \n " << chave
              << ", (" << it->second << ")";
    mapa.erase(it);
    return passo::segue;
}

passo busca(dicionario& mapa)
{
    std::string palavra;
    passo p = pergunta("   Para buscar uma determinada palavra, digite-a:\n  ", palavra);
    if (p != passo::segue)
        return p;
    auto it = mapa.find(palavra);
    if (it == mapa.end())
        std::cout << "   * O elemento nao esta no mapa \n";
    else
        std::cout << "\n * A informacao associada a chave eh: " << it->second << "\n";
    return passo::segue;
}

passo substituicao(dicionario& mapa)
{
    std::cout << " Para substituir um elemento da lista siga os passos subsequentes: \n";
    std::string chave, informacao;
    passo p = pergunta(" chave: ", chave);
    if (p == passo::segue)
        p = pergunta(" informacao a ser inserida: ", informacao);
    if (p != passo::segue)
        return p;
    std::cout << " * Confirmacao...\n  * ...\n ";
    auto it = mapa.find(chave);
    if (it == mapa.end()) {
        std::cout << "   * O elemento nao esta no mapa \n";
        return passo::segue;
    }
    it->second = informacao;
    std::cout << "\n  O elemento foi substituido!!!\n  Chave: " << chave << " \t \t (" << it->second
              << ") ";
    return passo::segue;
}

passo impressao(const dicionario& mapa)
{
    std::cout << "\n O nosso Mapa eh o que segue:\n\n\n ";
    for (const auto& [chave, informacao] : mapa)
        std::cout << "\n " << chave << " (" << informacao << ") \n ";
    return passo::segue;
}

passo executa(dicionario& mapa, int opcao)
{
    switch (opcao) {
    case 1:
        return insercao(mapa);
    case 2:
        return remocao(mapa);
    case 3:
        return busca(mapa);
    case 4:
        return substituicao(mapa);
    case 5:
        return impressao(mapa);
    default:
        return passo::segue;
    }
}

}  // namespace

int main()
{
    std::ios::sync_with_stdio(false);
    std::cin.imbue(std::locale(std::cin.getloc(), new std::ctype<char>(espacos())));

    dicionario mapa;
    std::cout << " Este programa compoe um dicionario \n "
                 "------------------------------------- \n ";
    int opcao;
    do {
        std::cout
            << " \n  Por favor selecione uma das operacoes listados abaixo \n"
               " (1) Insercao \n (2) Remocao \n (3) Busca \n (4) Substituicao \n (5) Impressao \n (0) Sair \n";
        opcao = le_opcao();
        if (opcao < 0 || executa(mapa, opcao) == passo::fim) {
            if (isatty(STDIN_FILENO) == 1)
                std::cout << "\n";
            break;
        }
        std::cout << "\n \n ";
    } while (opcao != 0);

    std::cout.flush();
    if (!std::cout) {
        std::cerr << "dicionario: erro de escrita na saida padrao\n";
        return 1;
    }
    return 0;
}
