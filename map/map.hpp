// A dictionary from key words to information words, over one tree.
//
// The map owns its tree.  Elements go in by value and come out as copies
// that the caller owns, so no pointer into the tree ever leaves the map.
// Every operation takes the map last.
#pragma once

#include <memory>

#include "tree/tree.hpp"

struct tipo_mapa {
    tipo_arvore* arvore;  // owned
};

// Returns a new empty map; the caller releases it with DestruirMapa.
tipo_mapa* DefinirMapa();
// Releases the map, its tree and every element; the map is gone afterwards.
void DestruirMapa(tipo_mapa* m);

// Returns a copy of the element with that key, owned by the caller, or null
// if the key is absent.
std::unique_ptr<tipo_elem> search(const char* chave, tipo_mapa* m);
// Stores the element and returns 1, or returns 0 and changes nothing if its
// chave is already present.
int insert(tipo_elem e, tipo_mapa* m);
// Overwrites the element stored under e's chave and returns 1, or returns 0
// and stores nothing if that key is absent.
int replace(tipo_elem e, tipo_mapa* m);
// Removes the key and returns its element, owned by the caller, or returns
// null and changes nothing if the key is absent.
std::unique_ptr<tipo_elem> Remove(const char* chave, tipo_mapa* m);
// Writes every element in ascending key order to standard output, as the
// tree's listing does (ImprimeArvore).
void Imprime(tipo_mapa* m);
// Appends the same listing to s, which the caller writes out.
void Imprime(tipo_mapa* m, saida& s);
// Calls visita(element, dados) once for every element, in ascending key
// order, and for none on an empty map; the element is the map's own, valid
// only during the call, and the map must not change until Percorre returns.
void Percorre(void (*visita)(const tipo_elem&, void*), void* dados, tipo_mapa* m);
