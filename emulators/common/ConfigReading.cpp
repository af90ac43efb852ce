/*
 * Shared failure and reading helpers for the simulators' JSON configurations. Every failure is a
 * std::runtime_error whose message starts with "configuration: ".
 */
#include "emulators/common/ConfigReading.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orkal::emulators {

void FailConfig(const std::string& what) {
    throw std::runtime_error("configuration: " + what);
}

void RefuseUnknownKeys(const Json& object, const std::set<std::string>& known, const std::string& where) {
    // Each key not in the known set fails, naming the key and where it stands.
    for (const auto& [key, value] : object.items()) {
        if (!known.count(key))
            FailConfig("unknown key \"" + key + "\" in " + where);
    }
}

std::string ReadConfigText(const std::string& path) {
    // Binary mode hands the file's bytes to the JSON parser unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("configuration: cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace orkal::emulators
