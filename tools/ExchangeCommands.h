#pragma once

#include "tools/ToolCommand.h"

namespace orkal::tools {

// import csv|atol FILE [--group ID] [--database PATH]: loads a goods file, all or nothing.
int RunImport(ToolContext& ctx);
// export csv|atol FILE [--group ID] [--numbers] [--no-header] [--database PATH]: writes the catalogue.
int RunExport(ToolContext& ctx);

} // namespace orkal::tools
