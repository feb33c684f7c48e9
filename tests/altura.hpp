// The height of a tree, through its accessors, and the bound a balanced one
// keeps.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "tree/tree.hpp"

// Levels from the root to the deepest node; 0 for an empty tree.
inline int altura(tipo_arvore* t)
{
    if (isEmpty(t))
        return 0;
    int maior = 0;
    std::vector<std::pair<tipo_no*, int>> pendentes{{root(t), 1}};
    while (!pendentes.empty()) {
        auto [n, nivel] = pendentes.back();
        pendentes.pop_back();
        maior = std::max(maior, nivel);
        for (tipo_no* f : {leftChild(t, n), rightChild(t, n)})
            if (f)
                pendentes.emplace_back(f, nivel + 1);
    }
    return maior;
}

// ceil(log2(n + 1)): the fewest levels that hold n keys.
inline int teto_log2(std::int64_t n)
{
    int h = 0;
    while ((std::int64_t{1} << h) < n + 1)
        ++h;
    return h;
}
