#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orkal::marking {

// orkal-tool mark-format TYPE CODE: formats CODE (GS given as a real GS or as the text \u001d) for mark
// type TYPE and prints one JSON object with what the entry dialog would get. Returns 0 whether or not
// the code was accepted, 2 on wrong arguments.
int RunMarkFormatCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace orkal::marking
