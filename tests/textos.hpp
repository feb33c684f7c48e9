// The texts that recur in every dialogue, as the tests expect them, stated
// apart from the program's own so that a slip in either shows.
#pragma once

#include <string_view>

// The closing line feed and space belong to the text: whatever is written next starts one column
// in.
inline constexpr std::string_view BANNER =
    " Este programa compoe um dicionario \n "
    "------------------------------------- \n ";
inline constexpr std::string_view MENU =
    " \n  Por favor selecione uma das operacoes listados abaixo \n"
    " (1) Insercao \n (2) Remocao \n (3) Busca \n (4) Substituicao \n (5) Impressao \n (0) Sair \n";
inline constexpr std::string_view OPCAO = " Opcao: ";
inline constexpr std::string_view SEPARADOR = "\n \n ";
inline constexpr std::string_view CONFIRMA = " * Confirmacao...\n  * ...\n ";
inline constexpr std::string_view INSERCAO =
    " Por favor forneca o elemento a ser inserido na lista\n";
inline constexpr std::string_view PEDE_INFORMACAO = "   informacao: ";
// Three leading spaces, against one in PEDE_CHAVE, so neither prompt can stand for the other in an
// exact comparison.
inline constexpr std::string_view PEDE_CHAVE_INSERCAO = "   chave: ";
// Ends after the colon with no line feed, leaving the line open for the word.
inline constexpr std::string_view INSERIDA =
    " * Insercao realizada com sucesso!!!...Obaaaaaa!!!\n  * A Palavra inserida foi: ";
// Spaced unlike INSERCAO: none at the start, one before the line feed.
inline constexpr std::string_view REMOCAO =
    "Por favor forneca o elemento a ser removido da lista \n";
inline constexpr std::string_view SUBSTITUICAO =
    " Para substituir um elemento da lista siga os passos subsequentes: \n";
// The key prompt of a removal and of a replacement.
inline constexpr std::string_view PEDE_CHAVE = " chave: ";
inline constexpr std::string_view PEDE_NOVA_INFORMACAO = " informacao a ser inserida: ";
inline constexpr std::string_view ACHADA = "\n * A informacao associada a chave eh: ";
inline constexpr std::string_view BUSCA = "   Para buscar uma determinada palavra, digite-a:\n  ";
inline constexpr std::string_view AUSENTE = "   * O elemento nao esta no mapa \n";
// Ends in a space, and a listed entry opens with its own line feed, as in "\n a (a) \n ", so that
// space sits alone on its line.
inline constexpr std::string_view LISTAGEM = "\n O nosso Mapa eh o que segue:\n\n\n ";
// A word of 29 characters is still within the limit; 30 is the first length this message covers.
inline constexpr std::string_view LONGA =
    " * Palavra com mais de 29 caracteres: operacao cancelada\n ";
