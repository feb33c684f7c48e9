// Replays every prefix of each input file through the fuzz target's checks
// (tests/confere_dialogo.hpp): the dialogue in process, the tree's invariants,
// the output byte for byte against the plain rendering of the dialogue, and
// the map's contents.  Every prefix is an input that ends somewhere in the
// middle of a command: within a word, after a sign, between two prompts.
// Built without libFuzzer, so it also runs under the sanitized build and
// under valgrind, where a leak in any of those endings would show.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/confere_dialogo.hpp"

int main(int argc, char** argv)
{
    long execucoes = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream f(argv[i], std::ios::binary);
        if (!f) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // Every prefix of a short input; of a long one, some 300 spread over
        // it and the whole, so that the suite stays quick under the sanitizers.
        const std::size_t passo = bytes.size() / 300 + 1;
        for (std::size_t n = 0; n <= bytes.size();
             n = n == bytes.size() ? n + 1 : std::min(n + passo, bytes.size())) {
            confere_dialogo(bytes.data(), n);
            ++execucoes;
        }
    }
    std::printf("%ld prefixes of %d inputs: every dialogue as expected\n", execucoes, argc - 1);
    return 0;
}
