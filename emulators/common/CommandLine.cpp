/*
 * Splits argv into name/value pairs against the option names a simulator declares, and turns
 * option text into bounded whole numbers. Anything it cannot accept throws std::runtime_error with
 * a readable message.
 */
#include "emulators/common/CommandLine.h"

#include <charconv>
#include <stdexcept>

namespace orkal::emulators {

GivenOptions SplitCommandLine(int argc, const char* const* argv, const std::set<std::string>& withValue,
                              const std::set<std::string>& flags, bool* help) {
    *help = false;
    GivenOptions given;
    // argv[0] is the program name and is skipped.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help is recorded, but parsing goes on, so a bad option after --help still throws.
        if (arg == "--help" || arg == "-h") {
            *help = true;
            continue;
        }
        // Flags match only as the whole argument. "--lm-tls=1" is therefore not a flag; it falls
        // through to the value options, where it is unknown.
        if (flags.count(arg)) {
            given.emplace_back(arg, std::string());
            continue;
        }
        std::string name = arg;
        std::string value;
        const auto eq = arg.find('=');
        if (eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        if (!withValue.count(name))
            throw std::runtime_error("unknown option " + arg + " (see --help)");
        if (eq == std::string::npos) {
            if (i + 1 >= argc)
                throw std::runtime_error(name + " needs a value");
            // Without "=", the next argument is the value whatever it looks like: "--token --port"
            // gives the token "--port".
            value = argv[++i];
        }
        given.emplace_back(name, value);
    }
    return given;
}

long long ParseWholeNumber(const std::string& option, const std::string& text, long long min, long long max) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no "+" sign or spaces and reports overflow. The end check refuses trailing
    // text such as "12x", and both bounds are inclusive.
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        throw std::runtime_error(option + ": expected a whole number from " + std::to_string(min) + " to " +
                                 std::to_string(max) + ", got \"" + text + "\"");
    }
    return value;
}

} // namespace orkal::emulators
