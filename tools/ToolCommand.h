#pragma once

#include <QStringList>
#include <functional>
#include <iosfwd>

namespace orkal::tools {

// What every subcommand gets: its own arguments (after the name) and the two output streams.
struct ToolContext {
    QStringList args;
    std::ostream& out;
    std::ostream& err;

    // Value of "--name VALUE", removed from args; empty when absent.
    QString TakeOption(const QString& name);
};

struct ToolCommand {
    const char* name;
    const char* usage;
    std::function<int(ToolContext&)> run;
};

enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitDatabase = 3 };

} // namespace orkal::tools
