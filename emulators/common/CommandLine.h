#pragma once
// The simulators' command lines: "--name value" or "--name=value", flags without a value, and
// "--help"; anything else is refused so a mistyped option never runs with defaults.
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orkal::emulators {

using GivenOptions = std::vector<std::pair<std::string, std::string>>;

// The options in the order given; a flag comes with an empty value. Throws on an unknown option or
// a missing value.
GivenOptions SplitCommandLine(int argc, const char* const* argv, const std::set<std::string>& withValue,
                              const std::set<std::string>& flags, bool* help);

// A whole number within [min, max]; throws naming the option otherwise.
long long ParseWholeNumber(const std::string& option, const std::string& text, long long min, long long max);

} // namespace orkal::emulators
