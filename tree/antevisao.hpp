// Read-only walks ahead of the tree's own walks, and the size from which
// they pay (doc/antevisao.md).  Private to the tree: the map's look-ahead
// schedule (map/antevisao.hpp) is their one caller.
//
// A walk down a large tree waits on memory at every level, one miss after the
// other.  Walking for several keys at once, one level of each in turn, keeps
// many of those misses in flight together, so the walks that follow for the
// same keys find their nodes in the cache.
#pragma once

#include <cstddef>

#include "tree/tree.hpp"

// Walks from the root towards each of the n keys, several walks interleaved a
// level at a time, prefetching every walk's next node, each walk given up
// past a depth that a tree built in random order hardly reaches; changes
// nothing in the tree, does nothing on an empty tree, and returns how many
// walks were given up.
int antevisao_percorre(tipo_arvore* t, const char* const chaves[], int n);

// Returns the number of entries past which walking ahead pays, for a core's
// level-2 cache of cache bytes as the system reports it: twice the nodes
// that such a cache holds.  A figure the system cannot mean (0, -1, below
// 128 KiB or above 16 MiB) counts as 1 MiB.
std::size_t antevisao_limite(long cache);
// Returns 1 if the tree holds more entries than antevisao_limite gives for
// this machine's level-2 cache, else 0.
int antevisao_compensa(tipo_arvore* t);
