#include "map/antevisao.hpp"

#include "tree/antevisao.hpp"

namespace {

// More than half of a batch given up: the tree is a chain where the keys are.
bool antevisao_fundas_demais(int desistidas, int n)
{
    return 2 * desistidas > n;
}

}  // namespace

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
    return antevisao_compensa(m->arvore) != 0;
}

void antevisao_aquece(antevisao_agenda& a, const char* const chaves[], int n, int passos,
                      tipo_mapa* m)
{
    a.espera = passos;
    if (n > 0 && antevisao_fundas_demais(antevisao_percorre(m->arvore, chaves, n), n))
        a.espera += ANTEVISAO_PAUSA;
}

void antevisao_passo(antevisao_agenda& a)
{
    if (a.espera > 0)
        --a.espera;
}
