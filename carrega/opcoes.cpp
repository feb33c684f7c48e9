/*
 * Walks the arguments once, left to right, filling the caller's opcoes and settling which pedido
 * results. The first error is reported at once and ends the walk, with what was already stored
 * left in o. Both spellings of the save option go through arquivo, which may advance the loop's
 * index.
 */
#include "carrega/opcoes.hpp"

#include <string>
#include <string_view>

#include "carrega/mensagens.hpp"

namespace {

pedido errada(std::string_view opcao)
{
    msg::opcao_desconhecida(opcao);
    msg::uso();
    return pedido::erro;
}

// Takes the file of -s: valor, else the next argument if valor is null.
bool arquivo(opcoes& o, const char* valor, int& i, int argc, char** argv, std::string_view opcao)
{
    if (o.salva) {
        msg::salva_repetida();
        msg::uso();
        return false;
    }
    // The increment reaches the caller's loop, so the argument taken is not read again as a list;
    // "-s -u" takes "-u" as the file.
    if (!valor && i + 1 < argc)
        valor = argv[++i];
    if (!valor || !*valor) {
        msg::falta_arquivo(opcao);
        msg::uso();
        return false;
    }
    if (std::string_view(valor) == "-") {
        msg::traco(true);
        return false;
    }
    // Points into argv, not a copy.
    o.salva = valor;
    return true;
}

}  // namespace

pedido le_opcoes(int argc, char** argv, opcoes& o)
{
    bool ajuda = false;
    bool opcoes_acabaram = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "-") {
            // Standard input is the dialogue's: it cannot be read twice.
            msg::traco(false);
            return pedido::erro;
        }
        // Only an empty argument is shorter than two here, and it counts as a list.
        if (opcoes_acabaram || a.size() < 2 || a[0] != '-') {
            o.listas.push_back(argv[i]);
        } else if (a == "--") {
            opcoes_acabaram = true;
        } else if (a[1] == '-') {
            if (a == "--utf8")
                o.terminal = 'u';
            else if (a == "--latin1")
                o.terminal = 'l';
            else if (a == "--help")
                ajuda = true;
            else if (a == "--descarta")
                o.descarta = true;
            else if (a == "--salva" || a.starts_with("--salva=")) {
                // "--salva" has 7 characters, so a value starts at 8; "--salva=" gives an empty
                // one, refused without trying the next argument.
                const char* valor = a.size() > 7 ? argv[i] + 8 : nullptr;
                if (!arquivo(o, valor, i, argc, argv, "--salva"))
                    return pedido::erro;
            } else {
                return errada(a);
            }
        } else {
            // Short options, several in one word; s takes the rest of it.
            for (const char* c = argv[i] + 1; *c; ++c) {
                if (*c == 'u' || *c == 'l') {
                    o.terminal = *c;
                } else if (*c == 'h') {
                    ajuda = true;
                } else if (*c == 's') {
                    // "-usx" sets u, then takes "x" as the file.
                    if (!arquivo(o, c[1] ? c + 1 : nullptr, i, argc, argv, "-s"))
                        return pedido::erro;
                    break;
                } else {
                    return errada(std::string("-") + *c);
                }
            }
        }
    }
    // Reached only without errors, so a bad option after --help still gives erro.
    return ajuda ? pedido::ajuda : pedido::carga;
}
