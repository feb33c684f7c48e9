#include "tree/antevisao.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <unistd.h>

#include "tree/compara.hpp"

namespace {

// Walks in flight at once.
constexpr std::size_t ANTEVISAO_LARGURA = 16;

// How deep a walk may go before it is given up.  The height of a tree built
// in random order stays below three times the logarithm of its size; a chain
// (keys inserted in order) goes far deeper, where a walk ahead would cost as
// much as the dialogue's own walk, which the fingers may spare.
int antevisao_fundo(tipo_arvore* t)
{
    return 3 * static_cast<int>(std::bit_width(static_cast<unsigned>(size(t)))) + 8;
}

// The level-2 cache of one core, as the system reports it; the last level's
// figure is not used, since a virtual machine may report many times the real
// one.  A figure outside these bounds, or none, is taken for the default.
constexpr long ANTEVISAO_CACHE_MIN = 128L << 10;
constexpr long ANTEVISAO_CACHE_MAX = 16L << 20;
constexpr long ANTEVISAO_CACHE_PADRAO = 1L << 20;
// Walking ahead pays once the nodes take this many such caches.
constexpr std::size_t ANTEVISAO_CACHES = 2;

}  // namespace

// Walks in lock-step, so that their misses overlap.
int antevisao_percorre(tipo_arvore* t, const char* const chaves[], int n)
{
    if (isEmpty(t))
        return 0;
    const int fundo = antevisao_fundo(t);
    // Each walk in flight: the node it reached, its key and its level.
    std::array<tipo_no*, ANTEVISAO_LARGURA> no;
    std::array<const char*, ANTEVISAO_LARGURA> chave;
    std::array<int, ANTEVISAO_LARGURA> nivel;
    std::size_t vivos = 0;
    int proxima = 0;
    int desistidas = 0;
    for (; vivos < no.size() && proxima < n; ++vivos, ++proxima) {
        no[vivos] = root(t);
        chave[vivos] = chaves[proxima];
        nivel[vivos] = 0;
    }
    while (vivos > 0) {
        for (std::size_t i = 0; i < vivos;) {
            int c = compara(no[i]->elem.chave, chave[i]);
            tipo_no* seguinte = c == 0 ? nullptr : c > 0 ? no[i]->esq : no[i]->dir;
            if (seguinte && ++nivel[i] > fundo) {
                ++desistidas;
                seguinte = nullptr;
            }
            if (seguinte) {
                // The key and the links may lie in two cache lines.
                __builtin_prefetch(seguinte->elem.chave);
                __builtin_prefetch(&seguinte->esq);
                no[i] = seguinte;
            } else if (proxima < n) {
                // This walk is over: its slot takes the next key.
                no[i] = root(t);
                chave[i] = chaves[proxima++];
                nivel[i] = 0;
            } else {
                // Or the last walk moves into it, level and all, and goes on
                // from here.
                --vivos;
                no[i] = no[vivos];
                chave[i] = chave[vivos];
                nivel[i] = nivel[vivos];
                continue;
            }
            ++i;
        }
    }
    return desistidas;
}

std::size_t antevisao_limite(long cache)
{
    bool plausivel = cache >= ANTEVISAO_CACHE_MIN && cache <= ANTEVISAO_CACHE_MAX;
    auto bytes = static_cast<std::size_t>(plausivel ? cache : ANTEVISAO_CACHE_PADRAO);
    return ANTEVISAO_CACHES * bytes / sizeof(tipo_no);
}

int antevisao_compensa(tipo_arvore* t)
{
    static const std::size_t limite = antevisao_limite(sysconf(_SC_LEVEL2_CACHE_SIZE));
    return static_cast<std::size_t>(size(t)) > limite;
}
