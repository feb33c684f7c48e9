/*
 * Forwards each map operation to the one tree the map owns. Lookups go through busca, and the node
 * it finds stays in here: callers get a copy or a status.
 */
#include "map/map.hpp"

tipo_mapa* DefinirMapa()
{
    auto* m = new tipo_mapa;
    m->arvore = Definir_arvore();
    return m;
}

void DestruirMapa(tipo_mapa* m)
{
    // The tree goes first, since its pointer is read from m.
    Destroi(m->arvore, nullptr);
    delete m;
}

std::unique_ptr<tipo_elem> search(const char* chave, tipo_mapa* m)
{
    tipo_no* n = busca(m->arvore, chave);
    if (!n)
        return nullptr;
    return std::make_unique<tipo_elem>(elem_(m->arvore, n));
}

// cppcheck-suppress passedByValue ; elements cross the interface by value
int insert(tipo_elem e, tipo_mapa* m)
{
    // A null from Inserir, the key being already present, becomes 0.
    return Inserir(m->arvore, e) != nullptr;
}

int replace(tipo_elem e, tipo_mapa* m)
{
    tipo_no* n = busca(m->arvore, e.chave);
    if (!n)
        return 0;
    Replace(m->arvore, n, e);
    return 1;
}

std::unique_ptr<tipo_elem> Remove(const char* chave, tipo_mapa* m)
{
    // An absent key returns here, before Remover is called on the tree.
    if (!busca(m->arvore, chave))
        return nullptr;
    return Remover(m->arvore, chave);
}

void Imprime(tipo_mapa* m)
{
    ImprimeArvore(m->arvore);
}

void Imprime(tipo_mapa* m, saida& s)
{
    ImprimeArvore(m->arvore, s);
}

void Percorre(void (*visita)(const tipo_elem&, void*), void* dados, tipo_mapa* m)
{
    PercorreArvore(m->arvore, visita, dados);
}
