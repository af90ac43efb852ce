/*
 * Maps what a scanner typed under the Russian keyboard layout back to the US characters of the
 * same keys, through one 256-entry table indexed by Windows-1251 byte and built at compile time.
 * CyrToLat turns a Unicode character into that index, and CyrToLatText applies it to each code
 * point of a UTF-8 string.
 */
#include "marking/CyrToLatLayout.h"

#include "marking/Utf8Text.h"

#include <utility>

namespace orkal::marking {
namespace {

// Windows-1251 places of the Cyrillic letters.
constexpr unsigned char kCapitalA = 0xC0; // А..Я, then а..я from 0xE0
constexpr unsigned char kSmallA = 0xE0;
constexpr unsigned char kCapitalYo = 0xA8;
constexpr unsigned char kSmallYo = 0xB8;

// US characters on the keys of А..Я and а..я, in Windows-1251 order (ЙЦУКЕН on QWERTY).
constexpr std::string_view kCapitalKeys = "F<DULT:PBQRKVYJGHCNEA{WXIO}SM\">Z";
constexpr std::string_view kSmallKeys = "f,dult;pbqrkvyjghcnea[wxio]sm'.z";
static_assert(kCapitalKeys.size() == 32 && kSmallKeys.size() == 32);

// Characters of the Russian layout that sit on another key than in the US layout.
constexpr std::pair<char, char> kMovedPunctuation[] = {
    {'"', '@'}, {';', '$'}, {':', '^'}, {'?', '&'}, {',', '?'}, {'.', '/'}, {'/', '|'},
};

// Entries not set here stay 0, the blank, GS and ASCII letters among them, so CyrToLatText drops
// them. The letter at 0xC0 + i takes kCapitalKeys[i].
constexpr std::array<unsigned char, 256> MakeLayout() {
    std::array<unsigned char, 256> layout{};
    for (std::size_t i = 0; i < kCapitalKeys.size(); ++i) {
        layout[kCapitalA + i] = static_cast<unsigned char>(kCapitalKeys[i]);
        layout[kSmallA + i] = static_cast<unsigned char>(kSmallKeys[i]);
    }
    layout[kCapitalYo] = '~';
    layout[kSmallYo] = '`';
    // These keep their key in both layouts and map to themselves; the moved punctuation set
    // afterwards overwrites none of them.
    for (char c : std::string_view("0123456789!%()*+-=\\_")) {
        layout[static_cast<unsigned char>(c)] = static_cast<unsigned char>(c);
    }
    for (const auto& [russian, us] : kMovedPunctuation) {
        layout[static_cast<unsigned char>(russian)] = static_cast<unsigned char>(us);
    }
    return layout;
}

} // namespace

constinit const std::array<unsigned char, 256> CyrToLatLayout = MakeLayout();

char CyrToLat(char32_t character) {
    unsigned index = 0;
    if (character < 0x80) {
        index = static_cast<unsigned>(character);
    } else if (character >= U'А' && character <= U'я') {
        index = kCapitalA + static_cast<unsigned>(character - U'А');
    } else if (character == U'Ё') {
        index = kCapitalYo;
    } else if (character == U'ё') {
        index = kSmallYo;
    } else {
        return 0;
    }
    return static_cast<char>(CyrToLatLayout[index]);
}

std::string CyrToLatText(std::string_view utf8) {
    std::string latin;
    latin.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char c = CyrToLat(NextCodePoint(utf8, pos));
        if (c != 0) {
            latin += c;
        }
    }
    return latin;
}

} // namespace orkal::marking
