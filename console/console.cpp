#include "console/console.hpp"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>
#include <unistd.h>

#include "console/adiante.hpp"

namespace {

// Texts joined into one when this is compiled, without their terminators.
template <std::size_t... N>
constexpr std::array<char, (N + ...) - sizeof...(N)> junta(const char (&... partes)[N])
{
    std::array<char, (N + ...) - sizeof...(N)> texto{};
    std::size_t k = 0;
    auto acrescenta = [&texto, &k](const char* parte, std::size_t n) {
        for (std::size_t i = 0; i + 1 < n; ++i)
            texto[k++] = parte[i];
    };
    (acrescenta(partes, N), ...);
    return texto;
}

// Every text the dialogue writes, in one place.
constexpr char BANNER[] =
    " Este programa compoe um dicionario \n "
    "------------------------------------- \n ";
// The menu is followed by the prompt for the option, which a refused option
// brings back alone.
constexpr char MENU[] =
    " \n  Por favor selecione uma das operacoes listados abaixo \n"
    " (1) Insercao \n (2) Remocao \n (3) Busca \n (4) Substituicao \n (5) Impressao \n (0) Sair \n";
constexpr char OPCAO[] = " Opcao: ";
// Each cycle writes both at once.
constexpr auto MENU_E_OPCAO = junta(MENU, OPCAO);
constexpr char SEPARADOR[] = "\n \n ";
constexpr char ULTIMA_LINHA[] = "\n";
// The word's limit, PALAVRA_MAX, in two digits.
static_assert(PALAVRA_MAX >= 10 && PALAVRA_MAX <= 99);
constexpr char LIMITE[] = {static_cast<char>('0' + PALAVRA_MAX / 10),
                           static_cast<char>('0' + PALAVRA_MAX % 10), '\0'};
constexpr auto PALAVRA_LONGA =
    junta(" * Palavra com mais de ", LIMITE, " caracteres: operacao cancelada\n ");
constexpr char CONFIRMACAO[] = " * Confirmacao...\n  * ...\n ";
constexpr char AUSENTE_NO_MAPA[] = "   * O elemento nao esta no mapa \n";
constexpr char PEDE_CHAVE[] = " chave: ";

constexpr char INSERCAO_PEDE[] = " Por favor forneca o elemento a ser inserido na lista\n";
constexpr char INSERCAO_INFORMACAO[] = "   informacao: ";
constexpr char INSERCAO_CHAVE[] = "   chave: ";
constexpr char INSERCAO_FEITA[] =
    " * Insercao realizada com sucesso!!!...Obaaaaaa!!!\n  * A Palavra inserida foi: ";
constexpr char INSERCAO_ENTRE[] = " (";
constexpr char INSERCAO_FIM[] = ")\n";
constexpr char INSERCAO_RECUSADA[] =
    " A  insercao nao foi possivel, pois ja existe nesse mapa um elemento com a  mesma chave \n ";

constexpr char REMOCAO_PEDE[] = "Por favor forneca o elemento a ser removido da lista \n";
constexpr char REMOCAO_FEITA[] = " * Remocao realizada com sucesso \n ";
constexpr char REMOCAO_ENTRE[] = ", (";
constexpr char REMOCAO_FIM[] = ")";
constexpr char REMOCAO_AUSENTE[] = " O elemento n\xE3o esta presente na lista\n ";

constexpr char BUSCA_PEDE[] = "   Para buscar uma determinada palavra, digite-a:\n  ";
constexpr char BUSCA_ACHOU[] = "\n * A informacao associada a chave eh: ";
constexpr char BUSCA_FIM[] = "\n";

constexpr char SUBSTITUICAO_PEDE[] =
    " Para substituir um elemento da lista siga os passos subsequentes: \n";
constexpr char SUBSTITUICAO_INFORMACAO[] = " informacao a ser inserida: ";
constexpr char SUBSTITUICAO_FEITA[] = "\n  O elemento foi substituido!!!\n  Chave: ";
constexpr char SUBSTITUICAO_ENTRE[] = " \t \t (";
constexpr char SUBSTITUICAO_FIM[] = ") ";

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
    adiante& agenda;
    tipo_elem trabalho;  // composed from the words read
    palavra chave;       // the key a command reads
    palavra informacao;  // the information that insertion and replacement read
};

// Writes a text up to its terminator; the length of a literal is known when
// this is compiled.
void diz(sessao& s, std::string_view texto)
{
    escreve(s.out, texto.data(), texto.size());
}

void compoe(tipo_elem& e, const char* informacao, const char* chave)
{
    std::strcpy(e.informacao, informacao);
    std::strcpy(e.chave, chave);
}

// A change done: the confirmation, then the element's two words framed by
// the command's own texts.
void confirma(sessao& s, std::string_view feita, const char* chave, std::string_view entre,
              const char* informacao, std::string_view fim)
{
    diz(s, CONFIRMACAO);
    diz(s, feita);
    diz(s, chave);
    diz(s, entre);
    diz(s, informacao);
    diz(s, fim);
}

void insercao(sessao& s)
{
    compoe(s.trabalho, s.informacao, s.chave);
    if (!insert(s.trabalho, s.mapa)) {
        diz(s, INSERCAO_RECUSADA);
        return;
    }
    auto copia = search(s.chave, s.mapa);
    confirma(s, INSERCAO_FEITA, copia->chave, INSERCAO_ENTRE, copia->informacao, INSERCAO_FIM);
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
    confirma(s, REMOCAO_FEITA, s.trabalho.chave, REMOCAO_ENTRE, removido->informacao, REMOCAO_FIM);
}

void busca_palavra(sessao& s)
{
    auto copia = search(s.chave, s.mapa);
    if (!copia) {
        diz(s, AUSENTE_NO_MAPA);
        return;
    }
    diz(s, BUSCA_ACHOU);
    diz(s, copia->informacao);
    diz(s, BUSCA_FIM);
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
    compoe(s.trabalho, s.informacao, s.chave);
    if (replace(s.trabalho, s.mapa)) {
        auto nova = search(s.trabalho.chave, s.mapa);
        confirma(s, SUBSTITUICAO_FEITA, s.trabalho.chave, SUBSTITUICAO_ENTRE, nova->informacao,
                 SUBSTITUICAO_FIM);
    }
}

void impressao(sessao& s)
{
    Imprime(s.mapa, s.out);
}

// The commands, by option: what each writes first, the words it reads, in
// order, each after its prompt, which of them is the key, and what it does
// with them.  The dialogue reads and runs by this table, and reads the keys
// ahead by it.
struct campo {
    std::string_view prompt;
    // cppcheck-suppress unusedStructMember ; a pointer to a member, not a member
    palavra sessao::*destino;
};
struct comando {
    std::string_view cabeca;
    int n;      // words read
    int chave;  // which of them is the key; -1 if none
    campo campos[2];
    void (*acao)(sessao&);  // null for option 0, which ends the dialogue
};
constexpr comando COMANDOS[] = {
    {"", 0, -1, {}, nullptr},
    {INSERCAO_PEDE,
     2,
     1,
     {{INSERCAO_INFORMACAO, &sessao::informacao}, {INSERCAO_CHAVE, &sessao::chave}},
     insercao},
    {REMOCAO_PEDE, 1, 0, {{PEDE_CHAVE, &sessao::chave}}, remocao},
    {"", 1, 0, {{BUSCA_PEDE, &sessao::chave}}, busca_palavra},
    {SUBSTITUICAO_PEDE,
     2,
     0,
     {{PEDE_CHAVE, &sessao::chave}, {SUBSTITUICAO_INFORMACAO, &sessao::informacao}},
     substituicao},
    {IMPRESSAO, 0, -1, {}, impressao},
};
constexpr int OPCAO_MAX = static_cast<int>(std::size(COMANDOS)) - 1;

// What a step of the dialogue came to.
enum class passo { segue, cancelado, fim };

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
        diz(s, {PALAVRA_LONGA.data(), PALAVRA_LONGA.size()});
        return passo::cancelado;
    case lido::fim:
        break;
    }
    return passo::fim;
}

// Reads options until one of the table's, writing the prompt again before
// each further try if prompt is not null; returns -1 at end of input.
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

// What reading one command ahead came to.
enum class adiantado {
    com_chave,  // a command with a key, read whole
    sem_chave,  // a command without a key, or one that a word too long cancels
    cortado,    // a command that the bytes at hand end within
    fim,        // option 0, or no option before the bytes end
};

// Reads one command from vista as the dialogue will read it, by the table,
// its key, if it has one, into chave; the other words go nowhere.  A wrong
// guess (a word cut off at the end of the bytes at hand, say) costs a walk
// and nothing else.  Flattened, since it runs for every command read ahead:
// left to itself, the compiler calls the readers from here and from the
// dialogue alike.
[[gnu::flatten]] adiantado le_comando_adiante(entrada& vista, palavra& chave)
{
    int opcao = le_opcao(vista, nullptr);
    if (opcao <= 0)
        return adiantado::fim;
    const comando& c = COMANDOS[opcao];
    palavra outra;
    for (int i = 0; i < c.n; ++i) {
        switch (le_palavra(vista, i == c.chave ? chave : outra, PALAVRA_MAX)) {
        case lido::palavra:
            break;
        case lido::longa:
            return adiantado::sem_chave;
        case lido::fim:
            return adiantado::cortado;
        }
    }
    return c.chave >= 0 ? adiantado::com_chave : adiantado::sem_chave;
}

// Writes the command's heading, reads its words by the table, and carries
// it out.
passo executa(sessao& s, int opcao)
{
    const comando& c = COMANDOS[opcao];
    if (!c.cabeca.empty())
        diz(s, c.cabeca);
    for (int i = 0; i < c.n; ++i) {
        passo p = pergunta(s, c.campos[i].prompt, s.*c.campos[i].destino);
        if (p != passo::segue)
            return p;
    }
    if (c.acao)
        c.acao(s);
    return passo::segue;
}

void erro(const char* mensagem)
{
    ssize_t w = ::write(STDERR_FILENO, mensagem, std::strlen(mensagem));
    (void)w;  // nowhere left to report a failure to report
}

// The output of the running dialogue, for sem_memoria to write out; null
// outside a dialogue.
saida* saida_do_dialogo = nullptr;

// While a dialogue runs, memory that cannot be obtained ends it through
// sem_memoria, which writes out the dialogue's output first; both are put
// back as they were when it ends.
struct amparo {
    std::new_handler handler_anterior;
    saida* saida_anterior;
    explicit amparo(saida& out)
        : handler_anterior(std::set_new_handler(sem_memoria)), saida_anterior(saida_do_dialogo)
    {
        saida_do_dialogo = &out;
    }
    amparo(const amparo&) = delete;
    amparo& operator=(const amparo&) = delete;
    ~amparo()
    {
        saida_do_dialogo = saida_anterior;
        std::set_new_handler(handler_anterior);
    }
};

}  // namespace

void le_chaves_adiante(lote_adiante& lote, const entrada& in)
{
    abre_vista(lote.vista, in);
    lote.comandos = 0;
    lote.n = 0;
    // One key per slot: the loop cannot write past the last one.
    for (palavra& chave : lote.chaves) {
        adiantado c;
        do {
            c = le_comando_adiante(lote.vista, chave);
            lote.comandos += c != adiantado::fim;
        } while (c == adiantado::sem_chave);
        if (c != adiantado::com_chave)
            return;
        lote.ponteiros[static_cast<std::size_t>(lote.n++)] = chave;
    }
}

void antes_do_ciclo(adiante& a, const entrada& in, tipo_mapa* m)
{
    if (antevisao_devida(a.agenda, m)) {
        if (!a.lote)
            a.lote = std::make_unique<lote_adiante>();
        lote_adiante& l = *a.lote;
        le_chaves_adiante(l, in);
        antevisao_aquece(a.agenda, l.ponteiros.data(), l.n, l.comandos, m);
    }
    antevisao_passo(a.agenda);
}

// Out of memory: no partial change survives, since the process ends here,
// after handing over the dialogue written so far.
void sem_memoria()
{
    if (saida_do_dialogo && saida_do_dialogo->fd >= 0)
        descarrega(*saida_do_dialogo);
    erro(ERRO_MEMORIA);
    std::_Exit(1);
}

int dialogo_com_agenda(entrada& in, saida& out, tipo_mapa* mapa, adiante& a)
{
    amparo guarda(out);

    // The session's buffers are the dialogue's working memory; zeroed so that
    // every element copied whole carries no indeterminate bytes.
    sessao s{in, out, mapa, a, {}, {}, {}};
    diz(s, BANNER);
    int opcao;
    bool acabou_a_entrada = false;
    do {
        diz(s, {MENU_E_OPCAO.data(), MENU_E_OPCAO.size()});
        antes_do_ciclo(s.agenda, s.in, s.mapa);
        opcao = le_opcao(s.in, &s.out);
        acabou_a_entrada = opcao < 0 || executa(s, opcao) == passo::fim;
        if (acabou_a_entrada)
            break;
        diz(s, SEPARADOR);
    } while (opcao != 0);
    // The shell's prompt gets a line of its own on a terminal that shows the
    // output, and where Ctrl-D, which echoes nothing, ended the input.
    if (out.terminal || (acabou_a_entrada && in.terminal))
        diz(s, ULTIMA_LINHA);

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

int dialogo_sobre(entrada& in, saida& out, tipo_mapa* mapa)
{
    adiante a{{antevisao::automatica, 0}, nullptr};
    return dialogo_com_agenda(in, out, mapa, a);
}

int dialogo_com_modo(entrada& in, saida& out, antevisao modo)
{
    amparo guarda(out);  // the map itself may be the first thing memory is short of
    tipo_mapa* mapa = DefinirMapa();
    int status;
    {
        adiante a{{modo, 0}, nullptr};
        status = dialogo_com_agenda(in, out, mapa, a);
    }
    // The batch read ahead goes before the map's nodes: a block that large,
    // released after them, has malloc sweep every one of them up again.
    DestruirMapa(mapa);
    return status;
}

int dialogo(entrada& in, saida& out)
{
    return dialogo_com_modo(in, out, antevisao::automatica);
}
