/*
 * Declares the entry points of the demo-catalogue and db-upgrade subcommands.
 */
#pragma once

#include "tools/ToolCommand.h"

namespace orkal::tools {

int RunDemoCatalogue(ToolContext& ctx);
int RunDbUpgrade(ToolContext& ctx);

} // namespace orkal::tools
