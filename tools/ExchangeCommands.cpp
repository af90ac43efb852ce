/*
 * Implements the import and export subcommands, which move the goods catalogue between files and
 * the database. Both take their flags first, then open the database, which consumes --database,
 * and then require that exactly the format and the file name remain. A bad command line therefore
 * returns the usage code even when the connection also failed. Import can switch forced writes off
 * around the load and switches them back on after it. Export writes through a QSaveFile and
 * commits only when the unload reports Done.
 */
#include "tools/ExchangeCommands.h"

#include "db/DatabaseSetup.h"
#include "db/GoodsExchangeStore.h"
#include "db/uDataModule.h"
#include "tools/DatabaseCommands.h"

#include <QFile>
#include <QSaveFile>
#include <ostream>

namespace orkal::tools {

namespace {

// Messages are written for a box; on a terminal each of their lines is trimmed.
std::string Plain(const QString& text) {
    // Example: "A  \r\n\r\n  B " gives "A B". Blank lines are dropped, and the remaining lines are
    // trimmed and joined by single spaces. The QString copy is needed because replace changes its
    // object in place.
    QStringList lines;
    for (const QString& line : QString(text).replace("\r\n", "\n").split('\n'))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines.join(' ').toStdString();
}

bool TakeFlag(ToolContext& ctx, const QString& name) {
    return ctx.args.removeAll(name) > 0;
}

// The group of --group: 0 when absent; false when it is not a code.
bool TakeGroup(ToolContext& ctx, int& group) {
    const QString text = ctx.TakeOption("--group");
    bool ok = true;
    // Example: "--group 5" gives 5 and true, "--group x" gives 0 and false, and "--group -1" gives
    // -1 and false.
    group = text.isEmpty() ? 0 : text.toInt(&ok);
    return ok && group >= 0;
}

} // namespace

int RunImport(ToolContext& ctx) {
    int group = 0;
    const bool groupOk = TakeGroup(ctx, group);
    const bool asyncWrites = TakeFlag(ctx, "--async-writes");
    // --database is only looked up here, not taken, because OpenDatabase still needs it. This
    // rejects an explicit server address before any connection is made.
    const qsizetype databaseAt = ctx.args.indexOf("--database");
    if (asyncWrites && databaseAt >= 0 && platform::IsServerAddress(ctx.args.value(databaseAt + 1))) {
        ctx.err << "--async-writes is for a database file on this machine\n";
        return kExitUsage;
    }
    auto module = OpenDatabase(ctx); // takes --database
    const QString format = ctx.args.value(0);
    // The atol format takes no group, so a nonzero group is a usage error for it.
    if (!groupOk || ctx.args.size() != 2 || (format != "csv" && format != "atol") ||
        (format == "atol" && group != 0)) {
        ctx.err
            << "usage: orkal-tool import csv|atol FILE [--group ID (csv only)] [--async-writes] [--database "
               "PATH]\n";
        return kExitUsage;
    }
    if (!module)
        return kExitDatabase;
    const platform::FbConnectParams params = module->Settings().ConnectParams();
    // Repeats the check against the configured address, which the earlier test cannot see when
    // --database is absent.
    if (asyncWrites && platform::IsServerAddress(params.address)) { // a configured server
        ctx.err << "--async-writes is for a database file on this machine\n";
        return kExitUsage;
    }
    QFile file(ctx.args[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        ctx.err << Plain("Не могу выполнить операцию.      \r\nВыбранный Вами файл, похоже, открыт другим "
                         "приложением.      ")
                << " " << ctx.args[1].toStdString() << ": " << file.errorString().toStdString() << "\n";
        return kExitFailed;
    }
    // Nobody can answer a question here: a code that names a group abandons the load.
    QString question;
    db::ExchangeHooks hooks;
    // The hook stores the question text and declines by returning false. The stored text is
    // reported below in place of outcome.message.
    hooks.groupCode = [&](const QString& text) {
        question = text;
        return false;
    };
    // Writes without waiting for the disk make a bulk load many times faster; they are switched
    // back on afterwards, whatever the load's result.
    if (asyncWrites) {
        // The module's connections are closed before each SetForcedWrites call. That call works
        // from the connection parameters rather than through the module.
        module->DisconnectAll();
        db::SetForcedWrites(params, false);
    }
    db::ExchangeOutcome outcome = format == "csv" ? db::LoadCsvGoods(module->Main(), file, group, hooks)
                                                  : db::LoadAtolGoods(module->Main(), file, hooks);
    // If switching forced writes back on fails, the counts are not printed, and the database exit
    // code replaces the load's own result.
    if (asyncWrites) {
        module->DisconnectAll();
        try {
            db::SetForcedWrites(params, true);
        } catch (const platform::DbError& e) {
            ctx.err << "Синхронная запись не включена снова: " << e.Message().toStdString() << "\n";
            return kExitDatabase;
        }
    }
    ctx.out << "Обработано строк: " << outcome.counts.lines << "\n"
            << "Загружено позиций: " << outcome.counts.loaded << "\n";
    if (format == "csv")
        ctx.out << "Обновлено позиций: " << outcome.counts.updated << "\n";
    if (outcome.result == db::ExchangeResult::Done)
        return kExitOk;
    ctx.err << "Строка " << outcome.line << ": " << Plain(question.isEmpty() ? outcome.message : question)
            << "\n"
            << "Файл не загружен, база данных не изменена.\n";
    return kExitFailed;
}

int RunExport(ToolContext& ctx) {
    int group = 0;
    const bool groupOk = TakeGroup(ctx, group);
    const bool numbers = TakeFlag(ctx, "--numbers");
    const bool noHeader = TakeFlag(ctx, "--no-header");
    auto module = OpenDatabase(ctx);
    const QString format = ctx.args.value(0);
    if (!groupOk || ctx.args.size() != 2 || (format != "csv" && format != "atol") ||
        (format == "atol" && (group != 0 || numbers || noHeader))) {
        ctx.err
            << "usage: orkal-tool export csv|atol FILE [--group ID] [--numbers] [--no-header] (the options "
               "for csv only) [--database PATH]\n";
        return kExitUsage;
    }
    if (!module)
        return kExitDatabase;
    try {
        // Emptiness is checked before the output file is opened, so an empty catalogue leaves no
        // file behind. In csv, group 0 (no --group) gets the empty-base message and any other
        // group gets the empty-group message.
        const bool any = format == "csv" ? db::CsvUnloadHasGoods(module->Main(), group)
                                         : db::AtolUnloadHasRows(module->Main());
        if (!any) {
            ctx.err << (format == "atol" ? "База товаров пуста"
                        : group == 0     ? "База товаров пустая."
                                     : "В выбранной Вами группе нет товаров.")
                    << "\n";
            return kExitFailed;
        }
    } catch (const platform::DbError& e) {
        ctx.err << e.Message().toStdString() << "\n";
        return kExitDatabase;
    }
    // The file appears whole or not at all.
    QSaveFile file(ctx.args[1]);
    if (!file.open(QIODevice::WriteOnly)) {
        ctx.err << "Не могу создать файл " << ctx.args[1].toStdString() << ": "
                << file.errorString().toStdString() << "\n";
        return kExitFailed;
    }
    const db::ExchangeOutcome outcome =
        format == "csv" ? db::UnloadCsvGoods(module->Main(), file, group, {!noHeader, !numbers})
                        : db::UnloadAtolGoods(module->Main(), file);
    // commit is attempted only when the unload succeeded; otherwise the uncommitted QSaveFile is
    // discarded and the target file is left as it was. A failure with no message of its own shows
    // the file's error string.
    if (outcome.result != db::ExchangeResult::Done || !file.commit()) {
        ctx.err << Plain(outcome.message.isEmpty() ? file.errorString() : outcome.message) << "\n";
        return kExitFailed;
    }
    ctx.out << "Выгружено позиций: " << outcome.counts.unloaded << "\n";
    return kExitOk;
}

} // namespace orkal::tools
