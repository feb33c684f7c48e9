// The texts that recur in every dialogue, as the tests expect them, stated
// apart from the program's own so that a slip in either shows.
#pragma once

#include <string_view>

inline constexpr std::string_view BANNER =
    " Este programa compoe um dicionario \n "
    "------------------------------------- \n ";
inline constexpr std::string_view MENU =
    " \n  Por favor selecione uma das operacoes listados abaixo \n"
    " (1) Insercao \n (2) Remocao \n (3) Busca \n (4) Substituicao \n (5) Impressao \n (0) Sair \n";
inline constexpr std::string_view OPCAO = " Opcao: ";
inline constexpr std::string_view SEPARADOR = "\n \n ";
inline constexpr std::string_view CONFIRMA = " * Confirmacao...\n  * ...\n ";
inline constexpr std::string_view BUSCA = "   Para buscar uma determinada palavra, digite-a:\n  ";
inline constexpr std::string_view AUSENTE = "   * O elemento nao esta no mapa \n";
inline constexpr std::string_view LISTAGEM = "\n O nosso Mapa eh o que segue:\n\n\n ";
inline constexpr std::string_view LONGA =
    " * Palavra com mais de 29 caracteres: operacao cancelada\n ";
