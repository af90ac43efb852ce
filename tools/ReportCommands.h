#pragma once

#include "tools/ToolCommand.h"

namespace orkal::tools {

// print-pdf REPORT --out FILE [--project PATH] [--set ITEM=TEXT]... [--move ITEM=TOP]... [--hide ITEM]...
//           [--data FILE.csv]
int RunPrintPdf(ToolContext& ctx);

} // namespace orkal::tools
