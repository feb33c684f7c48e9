// The key order, shared by the tree's walks and its fingers.
#pragma once

// Byte-wise key order: above zero when a sorts after b.  Keys mostly differ
// in their first bytes, where a plain loop beats a call to strcmp.
static inline int compara(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    return *x - *y;
}
