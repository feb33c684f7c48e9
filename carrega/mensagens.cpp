/*
 * Composes the loader's messages in Portuguese and writes them, and draws the line that shows how
 * far a load has come. Nearly all messages go through avisa, which builds the whole line, erases
 * the progress line and writes to standard error; the help alone goes to standard output. Some
 * functions of msg only return a reason, for the caller to hand to a message that takes one. The
 * progress line starts with inicia_progresso, is redrawn by progresso and removed by
 * apaga_progresso; the three share the clock, the terminal flag and the buffer that erases the
 * line.
 */
#include "carrega/mensagens.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "io/io.hpp"
#include "tree/tree.hpp"

namespace {

constexpr std::string_view NOME = "dicionario-carrega";
// Serves twice: uso writes it alone to standard error, and ajuda puts it at the head of the help.
constexpr std::string_view USO =
    "uso: dicionario-carrega [-u | -l] [-s ARQUIVO [--descarta]] [--] [LISTA...]\n";
// Plain ASCII, so the same bytes read right on a UTF-8 or an ISO-8859-1 terminal and need no
// conversion. The terminal's encoding in force is added after it by ajuda.
constexpr std::string_view AJUDA =
    "Carrega no dicionario as linhas \"chave informacao\" de cada LISTA e abre o\n"
    "menu do programa sobre elas, lendo a entrada padrao; sem LISTA, sobre um\n"
    "dicionario vazio.  Cada LISTA pode estar em UTF-8 ou em ISO-8859-1.\n"
    "  -u, --utf8           o terminal fala UTF-8: o que se digita, o que se ve,\n"
    "                       os avisos e um ARQUIVO novo\n"
    "  -l, --latin1         o terminal fala ISO-8859-1, um byte por letra\n"
    "  -s, --salva ARQUIVO  carrega ARQUIVO primeiro, se existir, e as listas\n"
    "                       depois; ao sair (opcao 0 ou fim da entrada), grava\n"
    "                       as entradas em ARQUIVO, que sem LISTA e tambem a\n"
    "                       lista; ARQUIVO fica travado durante a sessao, e um\n"
    "                       dialogo interrompido (sinal, erro, memoria) deixa o\n"
    "                       mapa em ARQUIVO.recuperado\n"
    "      --descarta       deixa -s gravar sobre uma lista com linhas de\n"
    "                       comentario, ignoradas ou mudadas pela conversao,\n"
    "                       que se perdem\n"
    "  -h, --help           mostra esta ajuda\n"
    "LISTA nao pode ser -: a entrada padrao e a do dialogo.\n"
    "Sem -u nem -l, vale o locale (LC_ALL, LC_CTYPE, LANG).\n";

// Only ajuda passes the result on, and main makes it the exit status; the other callers drop it,
// as a message that cannot be written has nowhere else to go.
bool escreve_tudo(int fd, std::string_view texto)
{
    return escreve_no_descritor(fd, texto.data(), texto.size());
}

// One line on standard error: the loader's name, the pieces, a line feed.
template <class... Pecas>
void avisa(const Pecas&... pecas)
{
    std::string linha(NOME);
    // The fold below runs from the left, appending each piece to linha in turn, so a piece can be
    // anything a std::string takes with +=.
    linha += ": ";
    (linha += ... += pecas);
    linha += '\n';
    // Erased only now, with the line ready, so that the message starts at the first column instead
    // of running on from the progress text.
    apaga_progresso();
    escreve_tudo(STDERR_FILENO, linha);
}

// Only 1 takes the singular: 0 gives "0 entradas", and 1234 gives "1 234 entradas".
std::string conta(std::uint64_t n, std::string_view um, std::string_view varios)
{
    std::string s = milhares(n);
    s += ' ';
    s += n == 1 ? um : varios;
    return s;
}

// The reason of an errno value in the loader's words where they are common,
// the system's elsewhere.
std::string motivo(int erro)
{
    switch (erro) {
    case ENOENT:
        return "nao existe";
    case EACCES:
    case EPERM:
        return "permissao negada";
    case ENOSPC:
        return "disco cheio";
    case EDQUOT:
        return "cota de disco esgotada";
    case EFBIG:
        return "arquivo grande demais";
    case EROFS:
        return "sistema de arquivos so de leitura";
    case EISDIR:
        return "e uma pasta";
    case ENOTDIR:
        return "um nome do caminho nao e uma pasta";
    case ELOOP:
        return "links simbolicos em laco";
    case ENAMETOOLONG:
        return "nome longo demais";
    case EIO:
        return "erro de entrada e saida";
    case ENOMEM:
        return "memoria insuficiente";
    default:
        // Copied into a string at once, since a later strerror call may reuse the buffer it points
        // to.
        return std::strerror(erro);
    }
}

}  // namespace

// Groups digits by threes from the right: in 1234567 a space goes in where 6 and then 3 digits
// remain, giving "1 234 567". The test on i keeps 123 from starting with a space.
std::string milhares(std::uint64_t n)
{
    std::string digitos = std::to_string(n);
    std::string s;
    for (std::size_t i = 0; i < digitos.size(); ++i) {
        if (i > 0 && (digitos.size() - i) % 3 == 0)
            s += ' ';
        s += digitos[i];
    }
    return s;
}

namespace msg {

void uso()
{
    // This text does not pass through avisa, so the progress line has to be erased here.
    apaga_progresso();
    escreve_tudo(STDERR_FILENO, USO);
}

bool ajuda(bool utf8, char opcao, const char* codeset)
{
    std::string texto(USO);
    texto += AJUDA;
    texto += "Agora o terminal fala ";
    texto += utf8 ? "UTF-8" : "ISO-8859-1";
    // A zero opcao means that neither -u nor -l was given; the encoding then came from the locale,
    // and codeset is quoted to show why.
    if (opcao) {
        texto += ", por -";
        texto += opcao;
    } else {
        texto += ", pois o locale diz ";
        texto += codeset;
    }
    texto += ".\nVeja: man dicionario-carrega\n";
    return escreve_tudo(STDOUT_FILENO, texto);
}

void opcao_desconhecida(std::string_view opcao)
{
    avisa("opcao desconhecida: ", opcao);
}

void falta_arquivo(std::string_view opcao)
{
    avisa(opcao, " pede um ARQUIVO");
}

void salva_repetida()
{
    avisa("-s dada mais de uma vez");
}

void traco(bool como_alvo)
{
    if (como_alvo)
        avisa(
            "-s -: a saida padrao e a do dialogo; -s pede o nome de um arquivo (./- para um"
            " arquivo chamado -)");
    else
        avisa(
            "-: a entrada padrao e a do dialogo e nao pode ser uma lista; para a saida de um"
            " comando, use <(comando), e ./- para um arquivo chamado -");
}

void lista_ausente(std::string_view lista)
{
    avisa(lista, ": nao existe");
}

void lista_e_pasta(std::string_view lista)
{
    avisa(lista, ": e uma pasta, nao uma lista");
}

void lista_ilegivel(std::string_view lista, int erro)
{
    avisa(lista, ": nao pode ser lida: ", motivo(erro));
}

void erro_de_leitura(std::string_view lista, std::uint64_t linha, int erro)
{
    avisa(lista, ": erro de leitura na linha ", std::to_string(linha), ": ", motivo(erro));
}

void lista_utf16(std::string_view lista)
{
    avisa(lista,
          ": e texto UTF-16, que nao e lido; converta-a com"
          " iconv -f UTF-16 -t UTF-8");
}

void lista_nao_texto(std::string_view lista)
{
    avisa(lista, ": nao e texto: o seu comeco e so de bytes NUL");
}

void nao_e_lista(std::string_view lista, especie e)
{
    // Indexed by the value of especie, so the enumerators must stay in this order, and a new one
    // needs its name here.
    constexpr std::string_view NOMES[] = {
        "um dispositivo", "um socket", "a entrada padrao do dicionario",
        "a saida padrao do dicionario", "a saida de erro do dicionario"};
    avisa(lista, ": e ", NOMES[static_cast<int>(e)], ", nao uma lista");
}

void lista_descritor(std::string_view lista)
{
    avisa(lista, ": e um descritor aberto, nao uma lista; so um pipe passa assim");
}

void pasta_ausente(std::string_view lista, std::string_view pasta)
{
    avisa(lista, ": pasta ", pasta, " nao existe");
}

void sem_conversor(int erro)
{
    avisa("sem conversao de UTF-8 para ISO-8859-1: ", motivo(erro));
}

// Returns the reason without writing it, worded to stand after a line number, as linha_ignorada
// places its motivo. Three words give "3 palavras, esperadas 2 (chave informacao)".
std::string palavras(std::uint64_t n)
{
    return conta(n, "palavra", "palavras") + ", esperadas 2 (chave informacao)";
}

// The text states that the limit was passed without checking it, so the caller must have compared
// bytes with PALAVRA_MAX first.
std::string longa(bool chave, std::uint64_t bytes)
{
    return std::string(chave ? "chave" : "informacao") + " com " + milhares(bytes) +
           " bytes, mais de " + std::to_string(PALAVRA_MAX);
}

// Takes the information already in the map, not that of the refused line, so the user sees which
// entry stands.
std::string repetida(std::string_view informacao_carregada)
{
    return "chave repetida, fica a primeira (" + std::string(informacao_carregada) + ")";
}

std::string nao_utf8()
{
    return "nao e texto UTF-8";
}

std::string nao_converte()
{
    return "nao pode ser convertida para ISO-8859-1";
}

std::string converte_em_palavras()
{
    return "a conversao para ISO-8859-1 da mais de duas palavras";
}

std::string vazia_na_conversao(bool chave)
{
    return std::string(chave ? "chave" : "informacao") +
           " vazia depois da conversao para ISO-8859-1";
}

void mudada(std::string_view lista, std::uint64_t linha, std::string_view original,
            std::string_view convertida)
{
    // Both texts are written as they come, with no conversion here, so the caller must hand them
    // over already in the terminal's encoding.
    avisa(lista, ":", std::to_string(linha),
          ": a conversao para ISO-8859-1 muda a linha: ", original, " fica ", convertida);
}

// The parameter motivo hides the function of that name: here it is a finished reason, not one
// derived from an errno value.
void linha_ignorada(std::string_view lista, std::uint64_t linha, std::string_view motivo,
                    std::string_view citacao, bool cortada)
{
    avisa(lista, ":", std::to_string(linha), ": ", motivo, "; linha ignorada: ", citacao,
          cortada ? "..." : "");
}

// Builds one line from the parts that apply. With 1200 entries and 60 refused lines, 50 of them
// shown, and no encoding or changed lines, it reads "1 200 entradas, 60 linhas ignoradas (so as 50
// primeiras mostradas)".
void resumo(std::string_view lista, std::uint64_t entradas, std::uint64_t ignoradas,
            std::uint64_t mostradas, std::string_view codificacao, std::uint64_t mudadas,
            std::uint64_t mudadas_mostradas)
{
    std::string texto = conta(entradas, "entrada", "entradas");
    // An empty name leaves the parentheses out.
    if (!codificacao.empty()) {
        texto += " (";
        texto += codificacao;
        texto += ')';
    }
    if (ignoradas > 0)
        texto += ", " + conta(ignoradas, "linha ignorada", "linhas ignoradas");
    // Being unsigned, mostradas can be below ignoradas only if some line was refused, so this note
    // never appears without the count it qualifies. The same holds for the changed lines below.
    if (mostradas < ignoradas)
        texto += " (so as " + milhares(mostradas) + " primeiras mostradas)";
    if (mudadas > 0)
        texto += ", " + conta(mudadas, "linha mudada", "linhas mudadas") + " pela conversao";
    if (mudadas_mostradas < mudadas)
        texto += " (so as " + milhares(mudadas_mostradas) + " primeiras mostradas)";
    avisa(lista, ": ", texto);
}

void nada_carregado(std::string_view lista)
{
    avisa(lista, ": nenhuma linha pode ser carregada; o dicionario nao comeca");
}

void alvo_e_pasta(std::string_view arquivo)
{
    avisa(arquivo, ": e uma pasta; -s pede um arquivo");
}

void alvo_nao_comum(std::string_view arquivo)
{
    avisa(arquivo, ": nao e um arquivo comum; -s so grava sobre um arquivo comum");
}

void alvo_inacessivel(std::string_view arquivo, int erro)
{
    avisa(arquivo, ": nao podera ser salvo: ", motivo(erro));
}

// linhas may hold only the first of the numbers, while total counts them all: with 2 and 5 listed
// and a total of 1205, the text is "2, 5 e mais 1 203".
void perderia(std::string_view arquivo, const std::vector<std::uint64_t>& linhas,
              std::uint64_t total, bool mudadas)
{
    std::string numeros;
    for (std::uint64_t n : linhas) {
        if (!numeros.empty())
            numeros += ", ";
        numeros += std::to_string(n);
    }
    // The comparison also keeps the unsigned subtraction from wrapping round when every number is
    // listed.
    if (total > linhas.size())
        numeros += " e mais " + milhares(total - linhas.size());
    avisa(arquivo, ": -s gravaria sobre esta lista sem ", total == 1 ? "a linha " : "as linhas ",
          numeros,
          mudadas ? " (comentarios, ignoradas ou mudadas pela conversao)"
                  : " (comentarios ou ignoradas)",
          "; para gravar assim mesmo, use --descarta");
}

void nao_salvo(std::string_view arquivo, int erro, bool existia)
{
    // The assurance that the file is as it was makes sense only if there was one before the save.
    avisa(arquivo, ": nao foi salvo: ", motivo(erro),
          existia ? "; o arquivo fica como estava" : "");
}

void salvo(std::string_view arquivo, std::uint64_t entradas)
{
    avisa(arquivo, ": ", conta(entradas, "entrada salva", "entradas salvas"));
}

void alvo_descritor(std::string_view arquivo, std::string_view link)
{
    avisa(arquivo, ": leva a um descritor aberto (passa por ", link,
          ", em /proc); -s pede o nome de um arquivo");
}

void link_alheio(std::string_view arquivo, std::string_view link)
{
    avisa(arquivo, ": o link simbolico ", link,
          " e de outro usuario, numa pasta com sticky bit aberta a todos, e nao e seguido");
}

void alvo_e_fluxo(std::string_view arquivo, int fd)
{
    // Indexed by the descriptor number, so fd must be 0, 1 or 2.
    constexpr std::string_view FLUXOS[] = {"a entrada padrao", "a saida padrao", "a saida de erro"};
    avisa(arquivo, ": e ", FLUXOS[fd], " deste processo; -s nao grava sobre ela");
}

void alvo_alheio(std::string_view arquivo, bool pasta_com_sticky)
{
    avisa(arquivo, pasta_com_sticky
                       ? ": e de outro usuario, numa pasta com sticky bit: so o dono pode troca-lo"
                       : ": e de outro usuario: salvar o trocaria por um arquivo seu");
}

void alvo_so_leitura(std::string_view arquivo, int erro)
{
    avisa(arquivo, ": nao pode ser escrito: ", motivo(erro));
}

void em_uso(std::string_view arquivo)
{
    avisa(arquivo, ": o glossario esta em uso por outra sessao; termine-a antes");
}

void glossario_novo(std::string_view arquivo)
{
    avisa(arquivo, ": nao existe; comeca um glossario novo");
}

// outros leaves out the name given: a file with three hard links is reported with 2.
void outros_nomes(std::string_view arquivo, std::uint64_t outros)
{
    avisa(arquivo, ": tem mais ", conta(outros, "nome (link fisico)", "nomes (links fisicos)"),
          "; ao salvar, ", arquivo, " passa a ser um arquivo novo, e ",
          outros == 1 ? "o outro nome fica" : "os outros nomes ficam", " com o conteudo de agora");
}

namespace {

// A name as the shell reads it back: quoted when it holds anything but
// letters, digits and . _ - / + , : @
std::string para_o_shell(std::string_view nome)
{
    // An empty name has to be quoted too, as '' in the command; bare, it would vanish from the
    // arguments.
    bool simples = !nome.empty();
    for (char c : nome)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("._-/+,:@", c))
            simples = false;
    if (simples)
        return std::string(nome);
    // Within single quotes the shell takes everything literally except the quote itself, so each
    // one closes the quoting, adds an escaped quote and opens it again: d'agua becomes
    // 'd'\''agua'.
    std::string s = "'";
    for (char c : nome)
        s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return s + "'";
}

std::string retomada(std::string_view recuperacao, std::string_view caminho)
{
    return "para retoma-lo: mv " + para_o_shell(recuperacao) + " " + para_o_shell(caminho);
}

}  // namespace

void ha_recuperacao(std::string_view arquivo, std::string_view recuperacao,
                    std::string_view caminho, std::int64_t quando)
{
    auto t = static_cast<std::time_t>(quando);
    std::tm local{};
    // Stays empty if localtime_r cannot convert the time; the message is still written, without a
    // date.
    char data[32] = "";
    if (localtime_r(&t, &local))
        std::strftime(data, sizeof data, "%Y-%m-%d %H:%M", &local);
    avisa(arquivo, ": ha um mapa recuperado em ", recuperacao, ", de ", data, "; ",
          retomada(recuperacao, caminho));
}

std::string por_sinal(int sinal)
{
    // The abbreviation comes without its prefix, INT for SIGINT, hence the "SIG" added below. It
    // is null for a number with no name, which then shows as "SIG?".
    const char* nome = sigabbrev_np(sinal);
    return std::string("o dialogo foi interrompido (SIG") + (nome ? nome : "?") + ")";
}

std::string por_erro()
{
    return "o dialogo terminou com erro";
}

std::string por_memoria()
{
    return "a memoria acabou";
}

std::string por_mudanca()
{
    return "mudou depois de carregado";
}

void recuperado(std::string_view arquivo, std::string_view porque, std::string_view recuperacao,
                std::string_view caminho, bool mudado)
{
    // If the file changed after it was loaded, the mv command would overwrite that change, so the
    // user is told to compare the two instead.
    avisa(arquivo, ": nao foi salvo, pois ", porque, "; o mapa ficou em ", recuperacao, "; ",
          mudado ? "compare os dois antes de ficar com um" : retomada(recuperacao, caminho));
}

void so_recuperado(std::string_view arquivo, std::string_view recuperacao, std::string_view caminho)
{
    avisa(arquivo, ": o mapa ficou em ", recuperacao, "; ", retomada(recuperacao, caminho));
}

void sem_recuperacao(std::string_view arquivo, std::string_view porque,
                     std::string_view recuperacao, int erro)
{
    // porque explains why the file itself was not saved, while erro belongs to the failed writing
    // of the recovery file.
    avisa(arquivo, ": nao foi salvo, pois ", porque, ", e o mapa nao pode ser gravado em ",
          recuperacao, ": ", motivo(erro));
}

}  // namespace msg

namespace {

// False until inicia_progresso runs, so progresso draws nothing before that, nor when standard
// error is not a terminal.
bool no_terminal = false;
timespec comeco;
double ultima_vez = 0;
// What erases the line shown: a carriage return, spaces over it, another.
char apagador[128];
// Zero when there is no line to erase, else the number of bytes of apagador to write. Its type
// lets a signal handler read it in one piece.
volatile std::sig_atomic_t tamanho_do_apagador = 0;

double segundos()
{
    timespec agora;
    // The monotonic clock does not jump when the system's time is set, so the pauses between
    // redraws stay true.
    clock_gettime(CLOCK_MONOTONIC, &agora);
    // The nanosecond difference may be negative and still adds up: from 0.9 s to 2.1 s it is 2 -
    // 0.8, or 1.2.
    return static_cast<double>(agora.tv_sec - comeco.tv_sec) +
           static_cast<double>(agora.tv_nsec - comeco.tv_nsec) * 1e-9;
}

// A long name keeps its end, so that the line fits a screen of 80 columns.
std::string_view encurta(std::string_view nome, std::string& guarda)
{
    constexpr std::size_t MAX = 24;
    if (nome.size() <= MAX)
        return nome;
    // Leaves room for the three dots: a name of 30 bytes is cut at byte 9 and keeps its last 21,
    // which makes 24 in all.
    std::size_t i = nome.size() - (MAX - 3);
    // Moves past UTF-8 continuation bytes, so the kept part does not start in the middle of a
    // letter; the result may then be shorter than MAX.
    while (i < nome.size() && (static_cast<unsigned char>(nome[i]) & 0xC0) == 0x80)
        ++i;
    // The view returned points into guarda, which the caller must keep alive while using it. A
    // short name is returned as it is, and guarda is left alone.
    guarda = "...";
    guarda += nome.substr(i);
    return guarda;
}

}  // namespace

// Called once before the first list, so the times below count from the start of the whole load,
// not of each list.
void inicia_progresso()
{
    no_terminal = isatty(STDERR_FILENO) == 1;
    clock_gettime(CLOCK_MONOTONIC, &comeco);
    ultima_vez = 0;
}

void progresso(std::string_view lista, std::uint64_t linhas, std::uint64_t lidos,
               std::uint64_t total)
{
    if (!no_terminal)
        return;
    double t = segundos();
    // A load that ends within a second shows no line at all; after that the line is redrawn at
    // most four times a second, however often this is called.
    if (t < 1.0 || t - ultima_vez < 0.25)
        return;
    ultima_vez = t;
    std::string guarda;
    std::string linha = "\r";
    linha += NOME;
    linha += ": ";
    linha += encurta(lista, guarda);
    linha += ": " + milhares(linhas) + " linhas lidas";
    // A total of 0 drops the percentage and avoids dividing by zero. Reading 150 of 400 bytes
    // gives 37%, and a list that grows while it is read stops at 100%.
    if (total > 0)
        linha += " (" + std::to_string(lidos >= total ? 100 : lidos * 100 / total) + "%)";
    // Spaces over whatever a longer line before left.
    auto antes = static_cast<std::size_t>(tamanho_do_apagador);
    // The leading carriage return takes no column, so it is not counted.
    std::size_t largura = linha.size() - 1;
    // antes holds the old width plus two carriage returns: after a line of 60 it is 62, and a new
    // line of 55 gets 5 spaces.
    if (antes > 2 && antes - 2 > largura)
        linha.append(antes - 2 - largura, ' ');
    largura = std::max(largura, antes > 2 ? antes - 2 : 0);
    // Leaves room in apagador for both carriage returns; the second falls at most on its last
    // byte.
    largura = std::min(largura, sizeof apagador - 2);
    // Set to zero before the buffer is touched, so that a call to apaga_progresso from a signal
    // handler in the meantime does not write a half-built sequence.
    tamanho_do_apagador = 0;
    apagador[0] = '\r';
    std::memset(apagador + 1, ' ', largura);
    apagador[largura + 1] = '\r';
    escreve_tudo(STDERR_FILENO, linha);
    // Set last, once the buffer is complete and the line has been written; the 2 stands for the
    // carriage returns around the spaces.
    tamanho_do_apagador = static_cast<std::sig_atomic_t>(largura + 2);
}

// Uses only the ready buffer and write, with no allocation, because main also calls it from the
// new-handler, when memory has run out. Calling it with no line shown does nothing.
void apaga_progresso()
{
    int n = tamanho_do_apagador;
    if (n == 0)
        return;
    // Cleared before the write, so a call that interrupts this one, or follows it, does not erase
    // again over newer text.
    tamanho_do_apagador = 0;
    ssize_t w = ::write(STDERR_FILENO, apagador, static_cast<std::size_t>(n));
    (void)w;  // a screen that cannot be written keeps its line
}
