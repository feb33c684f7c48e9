// Every text the loader writes itself, in one place, and the progress line.
//
// Messages go to standard error, each as one line that starts with the
// loader's name and goes out in one write, after erasing the progress line
// if one is shown.  The dialogue's own texts are the console's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace msg {

// The usage line on standard error.
void uso();
// The help on standard output, with the terminal's encoding in effect
// and why: opcao is 'u' or 'l' when one of them chose it, else 0 and codeset
// is what the locale says; returns false if it could not be written.
bool ajuda(bool utf8, char opcao, const char* codeset);

void opcao_desconhecida(std::string_view opcao);
void falta_arquivo(std::string_view opcao);
void salva_repetida();
// "-" named as a list, or as the file of -s.
void traco(bool como_alvo);

void lista_ausente(std::string_view lista);
void lista_e_pasta(std::string_view lista);
void lista_ilegivel(std::string_view lista, int erro);
void erro_de_leitura(std::string_view lista, std::uint64_t linha, int erro);
void lista_utf16(std::string_view lista);
void lista_nao_texto(std::string_view lista);
// What a list that the load must not read is instead: a device, a socket,
// or one of the program's own standard streams.
enum class especie { dispositivo, socket, entrada, saida, saida_de_erro };
void nao_e_lista(std::string_view lista, especie e);
// The list is an open descriptor reached through /dev/fd or /proc, and no
// pipe.
void lista_descritor(std::string_view lista);
// The list is missing because its folder pasta is.
void pasta_ausente(std::string_view lista, std::string_view pasta);
void sem_conversor(int erro);

// The reasons a line is refused, to be given to linha_ignorada.
std::string palavras(std::uint64_t n);
std::string longa(bool chave, std::uint64_t bytes);
std::string repetida(std::string_view informacao_carregada);
std::string nao_utf8();
std::string nao_converte();
std::string converte_em_palavras();
std::string vazia_na_conversao(bool chave);
// "LISTA:LINHA: motivo; linha ignorada: citacao", the quoted line as given.
void linha_ignorada(std::string_view lista, std::uint64_t linha, std::string_view motivo,
                    std::string_view citacao, bool cortada);

// "LISTA:LINHA: ..." for a line that the conversion to ISO-8859-1 changes,
// both forms quoted in the terminal's encoding.
void mudada(std::string_view lista, std::uint64_t linha, std::string_view original,
            std::string_view convertida);

// The summary of a list; mostradas is how many of its ignored lines were
// reported one by one, codificacao the name of the list's encoding when it
// is not the terminal's, else empty, mudadas_mostradas how many of the lines
// the conversion changed were.
void resumo(std::string_view lista, std::uint64_t entradas, std::uint64_t ignoradas,
            std::uint64_t mostradas, std::string_view codificacao = {}, std::uint64_t mudadas = 0,
            std::uint64_t mudadas_mostradas = 0);
void nada_carregado(std::string_view lista);

void alvo_e_pasta(std::string_view arquivo);
void alvo_nao_comum(std::string_view arquivo);
void alvo_inacessivel(std::string_view arquivo, int erro);
// Saving over the list would lose these lines (the first numbers of total);
// mudadas if some of them are lines the conversion changed.
void perderia(std::string_view arquivo, const std::vector<std::uint64_t>& linhas,
              std::uint64_t total, bool mudadas = false);
void nao_salvo(std::string_view arquivo, int erro, bool existia);
void salvo(std::string_view arquivo, std::uint64_t entradas);

// The target refused before the load: reached through a link of /proc or
// through another user's link in a sticky folder; one of the standard
// streams (fd 0, 1 or 2); another user's file; a file that cannot be written;
// locked by another session.
void alvo_descritor(std::string_view arquivo, std::string_view link);
void link_alheio(std::string_view arquivo, std::string_view link);
void alvo_e_fluxo(std::string_view arquivo, int fd);
void alvo_alheio(std::string_view arquivo, bool pasta_com_sticky);
void alvo_so_leitura(std::string_view arquivo, int erro);
void em_uso(std::string_view arquivo);
// What the start of a session with -s says of its file, without refusing it.
void glossario_novo(std::string_view arquivo);
void outros_nomes(std::string_view arquivo, std::uint64_t outros);
void ha_recuperacao(std::string_view arquivo, std::string_view recuperacao,
                    std::string_view caminho, std::int64_t quando);
// Why the map went to the recovery file, for recuperado and sem_recuperacao.
std::string por_sinal(int sinal);
std::string por_erro();
std::string por_memoria();
std::string por_mudanca();
// The map went to recuperacao instead of caminho, the file arquivo names;
// mudado says that the file changed under the session.
void recuperado(std::string_view arquivo, std::string_view porque, std::string_view recuperacao,
                std::string_view caminho, bool mudado);
void sem_recuperacao(std::string_view arquivo, std::string_view porque,
                     std::string_view recuperacao, int erro);
// After a failed save, the map went to recuperacao all the same.
void so_recuperado(std::string_view arquivo, std::string_view recuperacao,
                   std::string_view caminho);

}  // namespace msg

// Decimal with a space between groups of three digits: "197 278".
std::string milhares(std::uint64_t n);

// From here on a progress line may be shown, if standard error is a terminal;
// the clock for "past about a second" starts now.
void inicia_progresso();
// Rewrites the progress line in place, when the load has run for about a
// second and the last rewrite is not too recent: lines read so far and, when
// total is known, the share of its bytes read.
void progresso(std::string_view lista, std::uint64_t linhas, std::uint64_t lidos,
               std::uint64_t total);
// Erases the progress line if one is shown; safe in a signal handler.
void apaga_progresso();
