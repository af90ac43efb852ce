#pragma once

#include "tools/ToolCommand.h"

namespace orkal::tools {

// user add --name N --password-stdin --rights админ|кассир [--post P] [--inn I] [--card C]
// The password is read from the first line of standard input, so it never shows in a process list.
int RunUser(ToolContext& ctx);

} // namespace orkal::tools
