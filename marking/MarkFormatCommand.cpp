/*
 * Runs the mark-format command. It checks the two arguments, turns escaped separators into real GS
 * characters and formats the code for the given type. When formatting succeeded it cuts out GTIN,
 * serial and price, then writes everything as one JSON line. Keys come in a fixed order, and text
 * fields are empty when formatting or cutting failed.
 */
#include "marking/MarkFormatCommand.h"

#include "marking/FormatMarkCode.h"
#include "marking/MarkCodeChars.h"
#include "marking/MarkCodeParts.h"

#include <charconv>
#include <string_view>

namespace orkal::marking {
namespace {

constexpr std::string_view kUsage = "usage: orkal-tool mark-format TYPE CODE\n"
                                    "  TYPE  mark type code (0..255)\n"
                                    "  CODE  the scanned code; write GS as \\u001d\n";

std::string UnescapeGs(std::string_view text) {
    constexpr std::string_view kEscapedGs = "\\u001d";
    std::string code;
    code.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::string_view here = text.substr(pos, kEscapedGs.size());
        if (here.size() == kEscapedGs.size() && here.substr(0, 5) == kEscapedGs.substr(0, 5) &&
            (here[5] == 'd' || here[5] == 'D')) {
            code += kGs;
            pos += kEscapedGs.size();
        } else {
            code += text[pos++];
        }
    }
    return code;
}

void WriteJsonString(std::ostream& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out << '"';
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (byte < 0x20) {
            out << "\\u00" << kHex[byte >> 4] << kHex[byte & 0xF];
        } else {
            out << c;
        }
    }
    out << '"';
}

} // namespace

int RunMarkFormatCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int markType = 0;
    if (args.size() != 2) {
        err << kUsage;
        return 2;
    }
    const std::string& typeText = args[0];
    // from_chars must consume the whole argument, so "4x", " 4" or "+4" is rejected. A leading "-"
    // parses but then fails the range check.
    const auto [end, error] = std::from_chars(typeText.data(), typeText.data() + typeText.size(), markType);
    if (error != std::errc{} || end != typeText.data() + typeText.size() || markType < 0 || markType > 255) {
        err << "mark-format: TYPE must be a mark type code 0..255, got \"" << typeText << "\"\n" << kUsage;
        return 2;
    }

    const MarkFormatValues values = FormatScannedMarkCode(UnescapeGs(args[1]), markType);
    MarkCodeParts parts;
    if (values.MarkFormatFailed == 0) {
        // CutMarkCode runs only on an accepted code. When it still returns nullopt, the parts stay
        // empty rather than failing the command.
        parts = CutMarkCode(markType, values.FormattedMarkCode).value_or(MarkCodeParts{});
    }

    const std::pair<std::string_view, std::string_view> textFields[] = {
        {"formatted", values.FormattedMarkCode},
        {"escaped", values.EscapedMarkCode},
        {"gtin", parts.ScannedGTIN},
        {"serial", parts.ScannedSerial},
    };
    out << "{\"failed\":" << values.MarkFormatFailed;
    for (const auto& [key, value] : textFields) {
        out << ",\"" << key << "\":";
        WriteJsonString(out, value);
    }
    out << ",\"packUnits\":" << values.PackUnitsInCode << ",\"weight\":";
    WriteJsonString(out, values.WeightFromCode);
    out << ",\"mrp\":";
    WriteJsonString(out, parts.MRPFromCode);
    out << "}\n";
    return 0;
}

} // namespace orkal::marking
