#pragma once

#include <string>
#include <string_view>

namespace orkal::marking {

// The form in which a marking code goes into a JSON message: backslash, double quote and slash get a
// backslash before them and GS becomes the six characters \u001d.
std::string EscapeMarkCode(std::string_view code);

} // namespace orkal::marking
