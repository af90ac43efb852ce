/*
 * Implements user add. It builds a cashier record from named options and a password read from
 * standard input, validates the record, saves it as a new user and prints the new id. All options
 * are taken out of args before the check that nothing else remains. The database is opened only
 * after validation succeeds.
 */
#include "tools/UserCommands.h"

#include "admin/CashierEditing.h"
#include "db/uDataModule.h"
#include "tools/DatabaseCommands.h"

#include <iostream>
#include <string>

namespace orkal::tools {

namespace {

constexpr const char* kUsage =
    "usage: orkal-tool user add --name NAME --password-stdin --rights админ|кассир "
    "[--post POST] [--inn INN] [--card CODE] [--database PATH]\n";

// One line of standard input without its line end.
QString ReadPasswordLine() {
    std::string line;
    std::getline(std::cin, line);
    // getline has already removed the '\n', so this loop mainly strips a trailing '\r', e.g.
    // "pw\r" becomes "pw".
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return QString::fromUtf8(line);
}

// The rights as stored, or empty for anything but the two known ones.
QString KnownRights(const QString& given) {
    // Matching ignores surrounding space and letter case, but the constant's own spelling is
    // returned rather than the given one.
    for (const char* rights : {admin::kAdministratorRights, admin::kCashierRights})
        if (given.trimmed().compare(rights, Qt::CaseInsensitive) == 0)
            return rights;
    return {};
}

} // namespace

int RunUser(ToolContext& ctx) {
    if (ctx.args.value(0) != "add") {
        ctx.err << kUsage;
        return kExitUsage;
    }
    ctx.args.removeFirst();
    const bool passwordFromStdin = ctx.args.removeAll("--password-stdin") > 0;
    admin::CashierInput input;
    input.fio = ctx.TakeOption("--name");
    input.rights = KnownRights(ctx.TakeOption("--rights"));
    input.post = ctx.TakeOption("--post");
    input.inn = ctx.TakeOption("--inn");
    input.barcode = ctx.TakeOption("--card");
    // --database is taken here so that the leftover-argument check below passes; it is then put
    // back for OpenDatabase.
    const QString database = ctx.TakeOption("--database");
    if (!passwordFromStdin || input.rights.isEmpty() || !ctx.args.isEmpty()) {
        ctx.err << kUsage;
        return kExitUsage;
    }
    // The password is read only after the command line is valid, so a usage error consumes no line
    // of stdin.
    input.password = ReadPasswordLine();
    if (const QString refusal = admin::CheckCashierInput(input, true); !refusal.isEmpty()) {
        ctx.err << refusal.trimmed().toStdString() << "\n";
        return kExitFailed;
    }

    if (!database.isEmpty())
        ctx.args << "--database" << database;
    auto module = OpenDatabase(ctx);
    if (!module)
        return kExitDatabase;
    const admin::CashierSaveResult result = admin::SaveCashier(module->Main(), 0, input);
    // Any outcome other than Saved is reported with the database exit code.
    if (result.outcome != admin::CashierSaveResult::Outcome::Saved) {
        ctx.err << "Пользователь не добавлен: " << result.message.trimmed().toStdString() << "\n";
        return kExitDatabase;
    }
    ctx.out << result.id << "\n";
    return kExitOk;
}

} // namespace orkal::tools
