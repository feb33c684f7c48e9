// The libFuzzer target: the whole dialogue in process on the fuzzer's bytes
// as standard input, through every check of tests/confere_dialogo.hpp (the
// plain rendering of the dialogue byte for byte, the tree's invariants and
// contents, the listings' shape and order, the dialogue walked ahead and
// read through a descriptor at a terminal).  A failed check aborts, which
// libFuzzer reports as a crash and saves as an input to replay.
#include <cstddef>
#include <cstdint>

#include "tests/confere_dialogo.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n)
{
    confere_dialogo(reinterpret_cast<const char*>(dados), n);
    return 0;
}
