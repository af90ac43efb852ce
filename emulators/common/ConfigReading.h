#pragma once
// Reading a simulator's JSON configuration: every mistake is refused with where it stands, so a
// test scripted wrongly fails at once instead of running against defaults.
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace orkal::emulators {

using Json = nlohmann::json;

[[noreturn]] void FailConfig(const std::string& what);

void RefuseUnknownKeys(const Json& object, const std::set<std::string>& known, const std::string& where);

// Leaves "out" as it is when the key is absent.
template <typename T> void Read(const Json& object, const char* key, T& out, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end())
        return;
    try {
        out = it->get<T>();
    } catch (const Json::exception&) {
        FailConfig("wrong value of \"" + std::string(key) + "\" in " + where);
    }
}

// The "faults" array of a configuration, each entry read by readFault(entry, "faults[i]").
template <typename ReadFault> auto ReadFaultList(const Json& config, ReadFault readFault) {
    std::vector<decltype(readFault(config, std::string()))> faults;
    if (!config.contains("faults"))
        return faults;
    if (!config["faults"].is_array())
        FailConfig("\"faults\" must be an array");
    int index = 0;
    for (const Json& entry : config["faults"])
        faults.push_back(readFault(entry, "faults[" + std::to_string(index++) + "]"));
    return faults;
}

// The whole text of a configuration file; refused when it cannot be read.
std::string ReadConfigText(const std::string& path);

} // namespace orkal::emulators
