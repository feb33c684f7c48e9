#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "carrega/codificacao.hpp"

// examina_inicio as the loader calls it: on the start of a list, up to its
// first line feed and the byte after it, or on all of it up to
// TAMANHO_EXAME.
namespace {

using namespace std::string_literals;

const char* nome(inicio i)
{
    switch (i) {
    case inicio::texto:
        return "texto";
    case inicio::bom_utf8:
        return "bom_utf8";
    case inicio::utf16:
        return "utf16";
    case inicio::nulos:
        return "nulos";
    }
    return "?";
}

TEST(ExaminaInicio, TellsEachKindOfStart)
{
    struct caso {
        std::string bytes;
        inicio esperado;
    };
    const caso casos[] = {
        {"gato felino\nc", inicio::texto},
        {"p\xe3o trigo\nc", inicio::texto},  // ISO-8859-1
        {"\xef\xbb\xbfgato felino\n", inicio::bom_utf8},
        {"\xef\xbb\xbf", inicio::bom_utf8},
        {"\xff\xfeg\0"s, inicio::utf16},
        {"\xfe\xff\0g"s, inicio::utf16},
        // No mark: ASCII or an accented first letter, in either order.
        {"g\0a\0"s, inicio::utf16},
        {"\0g\0a"s, inicio::utf16},
        {"\xe7\0a\0o\0 \0a\0\n\0"s, inicio::utf16},
        {"\0\xe7\0a\0o\0 \0a\0\n"s, inicio::utf16},
        // A NUL byte as a blank, the second byte of the list.
        {"a\0b c\nd"s, inicio::texto},
        {"\0\0\0"s, inicio::nulos},
        {"\0"s, inicio::nulos},
        {std::string(TAMANHO_EXAME, '\0'), inicio::nulos},
        {std::string(TAMANHO_EXAME - 1, '\0') + "a", inicio::texto},
        {"\0\0\0a"s, inicio::texto},
        {"a", inicio::texto},
        {"", inicio::texto},
    };
    for (const caso& c : casos)
        EXPECT_STREQ(nome(examina_inicio(c.bytes.data(), c.bytes.size())), nome(c.esperado))
            << testing::PrintToString(c.bytes.substr(0, 16));
}

}  // namespace
