#include "marking/EscapeMarkCode.h"

#include "marking/MarkCodeChars.h"

namespace orkal::marking {

// One pass gives what the replacements in turn (backslash first) give: a backslash added for a quote or
// a slash is never doubled again.
std::string EscapeMarkCode(std::string_view code) {
    std::string escaped;
    escaped.reserve(code.size() + 16);
    for (char c : code) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '"':
            escaped += "\\\"";
            break;
        case '/':
            escaped += "\\/";
            break;
        case kGs:
            escaped += "\\u001d";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace orkal::marking
