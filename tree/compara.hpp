// Byte-wise key order, for the tree's own sources.
#pragma once

// Above zero when a sorts after b, below zero when before, zero when equal.
// Keys mostly differ in their first bytes, where a plain loop beats a call
// to strcmp.
inline int compara(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    return *x - *y;
}
