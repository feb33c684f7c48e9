#include "console/console.hpp"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unistd.h>

#include "console/antevisao.hpp"
#include "map/map.hpp"

namespace {

// Every text the program writes, in one place.
constexpr char BANNER[] =
    " Este programa compoe um dicionario \n "
    "------------------------------------- \n ";
// The menu ends with the first prompt for the option, written as one text.
constexpr char MENU[] =
    " \n  Por favor selecione uma das operacoes listados abaixo \n"
    " (1) Insercao \n (2) Remocao \n (3) Busca \n (4) Substituicao \n (5) Impressao \n (0) Sair \n"
    " Opcao: ";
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

struct sessao {
    entrada& in;
    saida& out;
    tipo_mapa* mapa;
    antevisao_agenda& agenda;
    tipo_elem trabalho;  // composed from the words read
    palavra chave;       // shared by commands 1, 2 and 4
    palavra informacao1;
    palavra informacao4;
    palavra procurada;  // the word of command 3
};

// The command grammar: for each option, what it writes first and the words
// it reads, in order, each after its prompt, one of them the key.  The
// dialogue reads by it, and the look-ahead finds the keys ahead by it.
struct campo {
    std::string_view prompt;
    // cppcheck-suppress unusedStructMember ; a pointer to a member, not a member
    palavra sessao::*destino;
};
struct forma {
    std::string_view cabeca;
    int n;      // words read
    int chave;  // which of them is the key; -1 if none
    campo campos[2];
};
constexpr forma GRAMATICA[] = {
    {"", 0, -1, {}},
    {INSERCAO_PEDE,
     2,
     1,
     {{INSERCAO_INFORMACAO, &sessao::informacao1}, {INSERCAO_CHAVE, &sessao::chave}}},
    {REMOCAO_PEDE, 1, 0, {{PEDE_CHAVE, &sessao::chave}}},
    {"", 1, 0, {{BUSCA_PEDE, &sessao::procurada}}},
    {SUBSTITUICAO_PEDE,
     2,
     0,
     {{PEDE_CHAVE, &sessao::chave}, {SUBSTITUICAO_INFORMACAO, &sessao::informacao4}}},
    {IMPRESSAO, 0, -1, {}},
};
constexpr int OPCAO_MAX = 5;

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
passo pergunta(sessao& s, std::string_view prompt, palavra& destino)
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

// Reads options until one from 0 to 5, writing the prompt again before each
// further try if prompt is not null; returns -1 at end of input.
int le_opcao(entrada& in, saida* prompt)
{
    for (bool primeira = true;; primeira = false) {
        if (prompt && !primeira)
            escreve_literal(*prompt, OPCAO);
        std::int64_t v = -1;
        switch (le_inteiro(in, v)) {
        case numero::lido:
            if (v >= 0 && v <= OPCAO_MAX)
                return static_cast<int>(v);
            break;
        case numero::invalido:
            break;
        case numero::fim:
            return -1;
        }
    }
}

}  // namespace

// Reads as the dialogue does, but into no session: a wrong guess (a word cut
// off at the end of the bytes at hand, say) costs a walk and nothing else.
// Flattened, since it runs for every command read ahead: left to itself, the
// compiler calls the readers from here and from the dialogue alike.
[[gnu::flatten]] antevisao_comando antevisao_le_comando(entrada& vista, palavra& chave)
{
    int opcao = le_opcao(vista, nullptr);
    if (opcao <= 0)
        return antevisao_comando::fim;
    const forma& f = GRAMATICA[opcao];
    palavra outra;
    for (int i = 0; i < f.n; ++i) {
        switch (le_palavra(vista, i == f.chave ? chave : outra, PALAVRA_MAX)) {
        case lido::palavra:
            break;
        case lido::longa:
            return antevisao_comando::sem_chave;
        case lido::fim:
            return antevisao_comando::cortado;
        }
    }
    return f.chave >= 0 ? antevisao_comando::com_chave : antevisao_comando::sem_chave;
}

namespace {

void compoe(tipo_elem& e, const char* informacao, const char* chave)
{
    std::strcpy(e.informacao, informacao);
    std::strcpy(e.chave, chave);
}

void insercao(sessao& s)
{
    compoe(s.trabalho, s.informacao1, s.chave);
    if (!insert(s.trabalho, s.mapa)) {
        diz(s, INSERCAO_RECUSADA);
        return;
    }
    auto copia = search(s.chave, s.mapa);
    diz(s, CONFIRMACAO);
    diz(s, INSERCAO_FEITA);
    diz(s, copia->chave);
    diz(s, " (");
    diz(s, copia->informacao);
    diz(s, ")\n");
}

void remocao(sessao& s)
{
    std::strcpy(s.trabalho.chave, s.chave);
    auto copia = search(s.trabalho.chave, s.mapa);
    if (!copia) {
        diz(s, REMOCAO_AUSENTE);
        return;
    }
    auto removido = Remove(s.trabalho.chave, s.mapa);
    diz(s, CONFIRMACAO);
    diz(s, REMOCAO_FEITA);
    diz(s, s.trabalho.chave);
    diz(s, ", (");
    diz(s, removido->informacao);
    diz(s, ")");
}

void busca_palavra(sessao& s)
{
    auto copia = search(s.procurada, s.mapa);
    if (!copia) {
        diz(s, AUSENTE_NO_MAPA);
        return;
    }
    diz(s, BUSCA_ACHOU);
    diz(s, copia->informacao);
    diz(s, "\n");
}

void substituicao(sessao& s)
{
    // Both words are read before the map is consulted.
    auto copia = search(s.chave, s.mapa);
    if (!copia) {
        diz(s, CONFIRMACAO);
        diz(s, AUSENTE_NO_MAPA);
        return;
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
}

// Writes the command's heading, reads its words by the grammar, and carries
// it out.
passo executa(sessao& s, int opcao)
{
    const forma& f = GRAMATICA[opcao];
    if (!f.cabeca.empty())
        diz(s, f.cabeca);
    for (int i = 0; i < f.n; ++i) {
        passo p = pergunta(s, f.campos[i].prompt, s.*f.campos[i].destino);
        if (p != passo::segue)
            return p;
    }
    switch (opcao) {
    case 1:
        insercao(s);
        break;
    case 2:
        remocao(s);
        break;
    case 3:
        busca_palavra(s);
        break;
    case 4:
        substituicao(s);
        break;
    case 5:
        Imprime(s.mapa);
        break;
    default:
        break;
    }
    return passo::segue;
}

void erro(const char* mensagem)
{
    ssize_t w = ::write(STDERR_FILENO, mensagem, std::strlen(mensagem));
    (void)w;  // nowhere left to report a failure to report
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

// Out of memory: no partial change survives, since the process ends here,
// after handing over the dialogue written so far.
void sem_memoria()
{
    if (saida_corrente && saida_corrente->fd >= 0)
        descarrega(*saida_corrente);
    erro(ERRO_MEMORIA);
    std::_Exit(1);
}

int dialogo_com_agenda(entrada& in, saida& out, tipo_mapa* mapa, antevisao_agenda& agenda)
{
    amparo a(out);

    // The session's buffers are the dialogue's working memory; zeroed so that
    // every element copied whole carries no indeterminate bytes.
    sessao s{in, out, mapa, agenda, {}, {}, {}, {}, {}};
    diz(s, BANNER);
    int opcao;
    bool acabou_a_entrada = false;
    do {
        diz(s, MENU);
        antevisao_antes_do_ciclo(s.agenda, s.in, s.mapa);
        opcao = le_opcao(s.in, &s.out);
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

int dialogo_sobre(entrada& in, saida& out, tipo_mapa* mapa, antevisao modo)
{
    antevisao_agenda agenda{modo, 0, nullptr};
    return dialogo_com_agenda(in, out, mapa, agenda);
}

int dialogo(entrada& in, saida& out, antevisao modo)
{
    amparo a(out);  // the map itself may be the first thing memory is short of
    tipo_mapa* mapa = DefinirMapa();
    int status = dialogo_sobre(in, out, mapa, modo);
    DestruirMapa(mapa);
    return status;
}
