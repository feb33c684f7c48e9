#include "console/antevisao.hpp"

namespace {

// More than half of a batch given up: the tree is a chain where the keys are.
bool antevisao_fundas_demais(int desistidas, int n)
{
    return 2 * desistidas > n;
}

}  // namespace

void antevisao_le_chaves(antevisao_lote& lote, const entrada& in)
{
    abre_vista(lote.vista, in);
    lote.comandos = 0;
    lote.n = 0;
    // One key per slot: the loop cannot write past the last one.
    for (palavra& chave : lote.chaves) {
        antevisao_comando c;
        do {
            c = antevisao_le_comando(lote.vista, chave);
            lote.comandos += c != antevisao_comando::fim;
        } while (c == antevisao_comando::sem_chave);
        if (c != antevisao_comando::com_chave)
            return;
        lote.ponteiros[static_cast<std::size_t>(lote.n++)] = chave;
    }
}

// The one rule of whether a walk ahead is due.
bool antevisao_devida(const antevisao_agenda& a, tipo_mapa* m)
{
    if (a.espera > 0)
        return false;
    switch (a.modo) {
    case antevisao::sempre:
        return true;
    case antevisao::nunca:
        return false;
    case antevisao::automatica:
        break;
    }
    return antevisao_compensa(m) != 0;
}

void antevisao_caminha(antevisao_agenda& a, const char* const chaves[], int n, int passos,
                       tipo_mapa* m)
{
    a.espera = passos;
    if (n > 0 && antevisao_fundas_demais(antevisao_caminhos(chaves, n, m), n))
        a.espera += ANTEVISAO_PAUSA;
}

void antevisao_passo(antevisao_agenda& a)
{
    if (a.espera > 0)
        --a.espera;
}

void antevisao_antes_do_ciclo(antevisao_agenda& a, const entrada& in, tipo_mapa* m)
{
    if (antevisao_devida(a, m)) {
        if (!a.lote)
            a.lote = std::make_unique<antevisao_lote>();
        antevisao_lote& l = *a.lote;
        antevisao_le_chaves(l, in);
        antevisao_caminha(a, l.ponteiros.data(), l.n, l.comandos, m);
    }
    antevisao_passo(a);
}
