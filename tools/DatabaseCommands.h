#pragma once

#include "tools/ToolCommand.h"

namespace orkal::db {
class TDataModule1;
}

namespace orkal::tools {

// The database named by --database, or the configured one; connected, created when missing.
// Null (after a message on err) when it cannot be reached.
std::unique_ptr<db::TDataModule1> OpenDatabase(ToolContext& ctx);

int RunDbCreate(ToolContext& ctx);
int RunOption(ToolContext& ctx);

} // namespace orkal::tools
