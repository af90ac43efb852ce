#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace orkal::marking::test {

// Samples are written with '~' for a GS: "\x1d" followed by a hex digit would not end the escape.
inline std::string Gs(std::string_view text) {
    std::string code(text);
    std::replace(code.begin(), code.end(), '~', '\x1d');
    return code;
}

inline std::string WithoutGs(std::string_view code) {
    std::string stripped(code);
    std::erase(stripped, '\x1d');
    return stripped;
}

// "01" + GTIN + "21" + serial of the given length.
inline std::string Head(std::size_t serialLength) {
    return "0104610053149777"
           "21" +
           std::string("aB3/x%Yz9\"Qk5").substr(0, serialLength);
}

inline const std::string kCheck44 = "dGVzdBL8SAtwRqhp7H9rfyI59GoJ8ec6X9GhckDf8JE=";
inline const std::string kCheck88 = kCheck44 + "5FoocZHR5PnetH3n6pYtr1Yh4MkNS5MxOakJjuE6te==";

} // namespace orkal::marking::test
