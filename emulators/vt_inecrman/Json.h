#pragma once

#include <nlohmann/json.hpp>

namespace orkal::driversim {

using Json = nlohmann::json;
// Answers keep their keys in the order written: the workstation reads them by plain text search, so
// "result" must come before any nested "result".
using Answer = nlohmann::ordered_json;

Answer OkAnswer();
Answer ErrorAnswer(int result, const std::string& description);

} // namespace orkal::driversim
