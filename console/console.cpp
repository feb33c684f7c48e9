#include "console/console.hpp"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unistd.h>

#include "map/map.hpp"

namespace {

// Every text the program writes, in one place.
constexpr char BANNER[] =
    " Este programa compoe um dicionario \n "
    "------------------------------------- \n ";
constexpr char MENU[] =
    " \n  Por favor selecione uma das operacoes listados abaixo \n"
    " (1) Insercao \n (2) Remocao \n (3) Busca \n (4) Substituicao \n (5) Impressao \n (0) Sair \n";
constexpr char OPCAO[] = " Opcao: ";
constexpr char SEPARADOR[] = "\n \n ";
constexpr char PALAVRA_LONGA[] = " * Palavra com mais de 29 caracteres: operacao cancelada\n ";
constexpr char CONFIRMACAO[] = " * Confirmacao...\n  * ...\n ";
constexpr char AUSENTE_NO_MAPA[] = "   * O elemento nao esta no mapa \n";

constexpr char INSERCAO_PEDE[] = " Por favor forneca o elemento a ser inserido na lista\n";
constexpr char INSERCAO_INFORMACAO[] = "   informacao: ";
constexpr char INSERCAO_CHAVE[] = "   chave: ";
constexpr char INSERCAO_FEITA[] =
    " * Insercao realizada com sucesso!!!...Obaaaaaa!!!\n  * A Palavra inserida foi: ";
constexpr char INSERCAO_RECUSADA[] =
    " A  insercao nao foi possivel, pois ja existe nesse mapa um elemento com a  mesma chave \n ";

constexpr char REMOCAO_PEDE[] = "Por favor forneca o elemento a ser removido da lista \n";
constexpr char PEDE_CHAVE[] = " chave: ";
constexpr char REMOCAO_FEITA[] = " * Remocao realizada com sucesso \n ";
constexpr char REMOCAO_AUSENTE[] = " O elemento n\xE3o esta presente na lista\n ";

constexpr char BUSCA_PEDE[] = "   Para buscar uma determinada palavra, digite-a:\n  ";
constexpr char BUSCA_ACHOU[] = "\n * A informacao associada a chave eh: ";

constexpr char SUBSTITUICAO_PEDE[] =
    " Para substituir um elemento da lista siga os passos subsequentes: \n";
constexpr char SUBSTITUICAO_INFORMACAO[] = " informacao a ser inserida: ";
constexpr char SUBSTITUICAO_FEITA[] = "\n  O elemento foi substituido!!!\n  Chave: ";

constexpr char IMPRESSAO[] = "\n O nosso Mapa eh o que segue:\n\n\n ";

constexpr char ERRO_ESCRITA[] = "dicionario: erro de escrita na saida padrao\n";
constexpr char ERRO_LEITURA[] = "dicionario: erro de leitura na entrada padrao\n";
constexpr char ERRO_MEMORIA[] = "dicionario: memoria insuficiente\n";

// A word buffer: a word and its terminator.
using palavra = char[PALAVRA_MAX + 1];

struct sessao {
    entrada& in;
    saida& out;
    tipo_mapa* mapa;
    tipo_elem trabalho;  // composed from the words read
    palavra chave;       // shared by commands 1, 2 and 4
    palavra informacao1;
    palavra informacao4;
    palavra procurada;  // the word of command 3
};

// What a step of the dialogue came to.
enum class passo { segue, cancelado, fim };

// Writes a text up to its terminator; the length of a literal is known when
// this is compiled.
void diz(sessao& s, std::string_view texto)
{
    escreve(s.out, texto.data(), texto.size());
}

// Writes the prompt and reads one word; a word too long is refused here, for
// every prompt alike.
// cppcheck-suppress constParameter ; le_palavra writes the word into destino
passo pergunta(sessao& s, const char* prompt, palavra& destino)
{
    diz(s, prompt);
    switch (le_palavra(s.in, destino, PALAVRA_MAX)) {
    case lido::palavra:
        return passo::segue;
    case lido::longa:
        diz(s, PALAVRA_LONGA);
        return passo::cancelado;
    case lido::fim:
        break;
    }
    return passo::fim;
}

// Reads options until one from 0 to 5; returns -1 at end of input.
int le_opcao(sessao& s)
{
    for (;;) {
        diz(s, OPCAO);
        std::int64_t v = -1;
        switch (le_inteiro(s.in, v)) {
        case numero::lido:
            if (v >= 0 && v <= 5)
                return static_cast<int>(v);
            break;
        case numero::invalido:
            break;
        case numero::fim:
            return -1;
        }
    }
}

void compoe(tipo_elem& e, const char* informacao, const char* chave)
{
    std::strcpy(e.informacao, informacao);
    std::strcpy(e.chave, chave);
}

passo insercao(sessao& s)
{
    diz(s, INSERCAO_PEDE);
    passo p = pergunta(s, INSERCAO_INFORMACAO, s.informacao1);
    if (p == passo::segue)
        p = pergunta(s, INSERCAO_CHAVE, s.chave);
    if (p != passo::segue)
        return p;
    compoe(s.trabalho, s.informacao1, s.chave);
    if (!insert(s.trabalho, s.mapa)) {
        diz(s, INSERCAO_RECUSADA);
        return passo::segue;
    }
    auto copia = search(s.chave, s.mapa);
    diz(s, CONFIRMACAO);
    diz(s, INSERCAO_FEITA);
    diz(s, copia->chave);
    diz(s, " (");
    diz(s, copia->informacao);
    diz(s, ")\n");
    return passo::segue;
}

passo remocao(sessao& s)
{
    diz(s, REMOCAO_PEDE);
    passo p = pergunta(s, PEDE_CHAVE, s.chave);
    if (p != passo::segue)
        return p;
    std::strcpy(s.trabalho.chave, s.chave);
    auto copia = search(s.trabalho.chave, s.mapa);
    if (!copia) {
        diz(s, REMOCAO_AUSENTE);
        return passo::segue;
    }
    auto removido = Remove(s.trabalho.chave, s.mapa);
    diz(s, CONFIRMACAO);
    diz(s, REMOCAO_FEITA);
    diz(s, s.trabalho.chave);
    diz(s, ", (");
    diz(s, removido->informacao);
    diz(s, ")");
    return passo::segue;
}

passo busca_palavra(sessao& s)
{
    passo p = pergunta(s, BUSCA_PEDE, s.procurada);
    if (p != passo::segue)
        return p;
    auto copia = search(s.procurada, s.mapa);
    if (!copia) {
        diz(s, AUSENTE_NO_MAPA);
        return passo::segue;
    }
    diz(s, BUSCA_ACHOU);
    diz(s, copia->informacao);
    diz(s, "\n");
    return passo::segue;
}

passo substituicao(sessao& s)
{
    diz(s, SUBSTITUICAO_PEDE);
    passo p = pergunta(s, PEDE_CHAVE, s.chave);
    if (p == passo::segue)
        p = pergunta(s, SUBSTITUICAO_INFORMACAO, s.informacao4);
    if (p != passo::segue)
        return p;
    // Both words are read before the map is consulted.
    auto copia = search(s.chave, s.mapa);
    if (!copia) {
        diz(s, CONFIRMACAO);
        diz(s, AUSENTE_NO_MAPA);
        return passo::segue;
    }
    compoe(s.trabalho, s.informacao4, s.chave);
    if (replace(s.trabalho, s.mapa)) {
        auto nova = search(s.trabalho.chave, s.mapa);
        diz(s, CONFIRMACAO);
        diz(s, SUBSTITUICAO_FEITA);
        diz(s, s.trabalho.chave);
        diz(s, " \t \t (");
        diz(s, nova->informacao);
        diz(s, ") ");
    }
    return passo::segue;
}

passo impressao(sessao& s)
{
    diz(s, IMPRESSAO);
    Imprime(s.mapa);
    return passo::segue;
}

passo executa(sessao& s, int opcao)
{
    switch (opcao) {
    case 1:
        return insercao(s);
    case 2:
        return remocao(s);
    case 3:
        return busca_palavra(s);
    case 4:
        return substituicao(s);
    case 5:
        return impressao(s);
    default:
        return passo::segue;
    }
}

void erro(const char* mensagem)
{
    ssize_t w = ::write(STDERR_FILENO, mensagem, std::strlen(mensagem));
    (void)w;  // nowhere left to report a failure to report
}

// Out of memory: no partial change survives, since the process ends here,
// after handing over the dialogue written so far.
[[noreturn]] void sem_memoria()
{
    if (saida_corrente && saida_corrente->fd >= 0)
        descarrega(*saida_corrente);
    erro(ERRO_MEMORIA);
    std::_Exit(1);
}

// While a dialogue runs, memory that cannot be obtained ends it through
// sem_memoria, and the tree's listing writes to the dialogue's output; both
// are put back as they were when it ends.
struct amparo {
    std::new_handler handler_anterior;
    saida* saida_anterior;
    explicit amparo(saida& out)
        : handler_anterior(std::set_new_handler(sem_memoria)), saida_anterior(saida_corrente)
    {
        saida_corrente = &out;
    }
    amparo(const amparo&) = delete;
    amparo& operator=(const amparo&) = delete;
    ~amparo()
    {
        saida_corrente = saida_anterior;
        std::set_new_handler(handler_anterior);
    }
};

}  // namespace

int dialogo_sobre(entrada& in, saida& out, tipo_mapa* mapa)
{
    amparo a(out);

    // The session's buffers are the dialogue's working memory; zeroed so that
    // every element copied whole carries no indeterminate bytes.
    sessao s{in, out, mapa, {}, {}, {}, {}, {}};
    diz(s, BANNER);
    int opcao;
    bool acabou_a_entrada = false;
    do {
        diz(s, MENU);
        opcao = le_opcao(s);
        acabou_a_entrada = opcao < 0 || executa(s, opcao) == passo::fim;
        if (acabou_a_entrada)
            break;
        diz(s, SEPARADOR);
    } while (opcao != 0);
    // The shell's prompt gets a line of its own on a terminal that shows the
    // output, and where Ctrl-D, which echoes nothing, ended the input.
    if (out.terminal || (acabou_a_entrada && in.terminal))
        diz(s, "\n");

    // The dialogue so far goes out before any reason it stopped.
    int status = 0;
    if (!descarrega(out)) {
        erro(ERRO_ESCRITA);
        status = 1;
    }
    if (in.erro) {
        erro(ERRO_LEITURA);
        status = 1;
    }
    return status;
}

int dialogo(entrada& in, saida& out)
{
    amparo a(out);  // the map itself may be the first thing memory is short of
    tipo_mapa* mapa = DefinirMapa();
    int status = dialogo_sobre(in, out, mapa);
    DestruirMapa(mapa);
    return status;
}
