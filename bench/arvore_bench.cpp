// Micro-benchmarks of the tree on random keys: search, insertion, removal
// and listing, for trees of 10^3 to 10^6 keys.  They print figures only; the
// whole-program comparison is bench/run.sh.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "io/io.hpp"
#include "tree/tree.hpp"

namespace {

// N distinct random words of 6 to 14 letters, the same on every run, in the
// order in which they are inserted.
const std::vector<tipo_elem>& chaves(std::size_t n)
{
    // Each size is built once and kept. A std::map never moves its nodes, so the reference
    // returned, and the key pointers embaralhadas takes from it, stay good when another size is
    // added.
    static std::map<std::size_t, std::vector<tipo_elem>> feitas;
    auto& v = feitas[n];
    if (!v.empty())
        return v;
    // Seeded by the size alone, so a given size draws the same words on each run.
    std::mt19937_64 rng(n);
    std::uniform_int_distribution<int> comprimento(6, 14), letra('a', 'z');
    std::unordered_set<std::string> vistas;
    while (v.size() < n) {
        std::string k(static_cast<std::size_t>(comprimento(rng)), ' ');
        for (char& c : k)
            c = static_cast<char>(letra(rng));
        // A repeated word is dropped and drawn again, so v ends with exactly n distinct keys.
        if (!vistas.insert(k).second)
            continue;
        tipo_elem e{};
        std::strcpy(e.chave, k.c_str());
        std::strcpy(e.informacao, "informacao");
        v.push_back(e);
    }
    return v;
}

// The caller owns the tree and hands it to Destroi.
tipo_arvore* arvore_com(const std::vector<tipo_elem>& ks)
{
    tipo_arvore* t = Definir_arvore();
    for (const tipo_elem& e : ks)
        Inserir(t, e);
    return t;
}

// The same keys in another random order, for lookups and removals that do
// not follow the order of insertion.
std::vector<const char*> embaralhadas(const std::vector<tipo_elem>& ks)
{
    // Pointers into ks, not copies: ks must outlive the result and stay unchanged.
    std::vector<const char*> v;
    v.reserve(ks.size());
    for (const tipo_elem& e : ks)
        v.push_back(e.chave);
    // A fixed seed, other than the one chaves uses for this size, keeps the order repeatable.
    std::mt19937_64 rng(ks.size() + 1);
    std::shuffle(v.begin(), v.end(), rng);
    return v;
}

void BM_busca(benchmark::State& state)
{
    const auto& ks = chaves(static_cast<std::size_t>(state.range(0)));
    tipo_arvore* t = arvore_com(ks);
    auto ordem = embaralhadas(ks);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(busca(t, ordem[i]));
        // Starts over after the last key: with 1000 keys, lookup 1001 takes ordem[0] again. Every
        // key sought was inserted.
        if (++i == ordem.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    Destroi(t, nullptr);
}

void BM_insercao(benchmark::State& state)
{
    const auto& ks = chaves(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        tipo_arvore* t = arvore_com(ks);
        // Creating and filling the tree is timed; destroying it is not.
        state.PauseTiming();
        Destroi(t, nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_remocao(benchmark::State& state)
{
    const auto& ks = chaves(static_cast<std::size_t>(state.range(0)));
    auto ordem = embaralhadas(ks);
    for (auto _ : state) {
        // Removal uses the tree up, so each iteration needs a full one, built off the clock.
        state.PauseTiming();
        tipo_arvore* t = arvore_com(ks);
        state.ResumeTiming();
        for (const char* k : ordem)
            benchmark::DoNotOptimize(Remover(t, k));
        state.PauseTiming();
        Destroi(t, nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_listagem(benchmark::State& state)
{
    const auto& ks = chaves(static_cast<std::size_t>(state.range(0)));
    tipo_arvore* t = arvore_com(ks);
    static saida nada;
    // /dev/null discards what is written, so no disk or terminal speed enters the figure.
    int fd = ::open("/dev/null", O_WRONLY);
    abre_saida(nada, fd);
    for (auto _ : state) {
        ImprimeArvore(t, nada);
        // Inside the loop, so its cost counts in each listing.
        descarrega(nada);
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Destroi(t, nullptr);
}

}  // namespace

// Sizes 1000, 10000, 100000 and 1000000. An iteration here is one lookup, hence the default
// nanoseconds; below it handles a whole tree, hence milliseconds.
BENCHMARK(BM_busca)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_insercao)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_remocao)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_listagem)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
