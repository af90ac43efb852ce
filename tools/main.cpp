// orkal-tool: service commands for engineers, sharing the workstation's libraries.
#include "marking/MarkFormatCommand.h"
#include "tools/DatabaseCommands.h"
#include "tools/ExchangeCommands.h"
#include "tools/ReportCommands.h"
#include "tools/SchemaCommands.h"
#include "tools/ToolCommand.h"
#include "tools/UserCommands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstring>
#include <iostream>
#include <memory>

using namespace orkal::tools;

namespace {

// Subcommands, searched by name in table order. Usage prints each entry's usage text as written.
const ToolCommand kCommands[] = {
    {"db-create", "db-create [--database PATH]            create a new database with the full schema",
     RunDbCreate},
    {"db-upgrade", "db-upgrade [--database PATH]           bring a database to the current schema",
     RunDbUpgrade},
    {"demo-catalogue",
     "demo-catalogue [--goods N] [--database PATH]   fill an empty catalogue with a demo shop",
     RunDemoCatalogue},
    {"import",
     "import csv|atol FILE [--group ID] [--async-writes] [--database PATH]   load a goods file, all or "
     "nothing (csv: new "
     "goods "
     "into the group)",
     RunImport},
    {"export",
     "export csv|atol FILE [--group ID] [--numbers] [--no-header] [--database PATH]   write the catalogue "
     "(csv: "
     "the goods of a group)",
     RunExport},
    {"option",
     "option get NAME [--reveal] | set NAME VALUE [--database PATH]   read or write a setting (secrets print "
     "masked)",
     RunOption},
    {"user",
     "user add --name N --password-stdin --rights админ|кассир [--post P] [--inn I] [--card C] "
     "[--database PATH]   add a cashier; the password is the first line of standard input",
     RunUser},
    {"mark-format", "mark-format TYPE CODE                   how a marking code is read (JSON)",
     [](ToolContext& ctx) {
         // mark-format takes plain std::string arguments, so the Qt arguments are converted here,
         // and it gets no --database handling.
         std::vector<std::string> args;
         for (const QString& a : ctx.args)
             args.push_back(a.toStdString());
         return orkal::marking::RunMarkFormatCommand(args, ctx.out, ctx.err);
     }},
    {"print-pdf",
     "print-pdf REPORT --out FILE [--project PATH] [--set ITEM=TEXT]... [--move ITEM=TOP]... [--hide "
     "ITEM]... "
     "[--data FILE.csv]   "
     "render a report to PDF (tops in inches); the CSV's first line names the columns",
     RunPrintPdf},
};

// Prints every command's usage and returns the given code so callers can return it directly: 2 by
// default, 0 for help.
int Usage(std::ostream& out, int exitCode = kExitUsage) {
    out << "usage: orkal-tool COMMAND ...\n";
    for (const auto& c : kCommands)
        out << "  " << c.usage << "\n";
    return exitCode;
}

} // namespace

int main(int argc, char** argv) {
    // Rendering measures fonts, which needs the GUI layer; it runs without a display.
    const bool renders = argc > 1 && std::strcmp(argv[1], "print-pdf") == 0;
    // Only print-pdf gets the GUI application. It also gets the offscreen platform unless
    // QT_QPA_PLATFORM is already set, and the variable must be set before the application object
    // is made.
    if (renders && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both kinds are held through the QCoreApplication base, so the rest of main does not depend
    // on which one was made.
    std::unique_ptr<QCoreApplication> app = renders ? std::make_unique<QGuiApplication>(argc, argv)
                                                    : std::make_unique<QCoreApplication>(argc, argv);
    // Drops the program name. The first remaining argument picks the command, and the rest become
    // that command's args.
    QStringList args = app->arguments().mid(1);
    if (args.isEmpty())
        return Usage(std::cerr);
    const QString name = args.takeFirst();
    if (name == "--help" || name == "help")
        return Usage(std::cout, kExitOk);
    for (const auto& c : kCommands) {
        if (name == c.name) {
            // The context receives a copy of args, so a command may remove entries from it freely.
            ToolContext ctx{args, std::cout, std::cerr};
            return c.run(ctx);
        }
    }
    // An unknown name prints this message and then the full usage list to err, and returns the
    // usage exit code.
    std::cerr << "unknown command: " << name.toStdString() << "\n";
    return Usage(std::cerr);
}
