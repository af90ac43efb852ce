/*
 * Resolves which database a tool command works on, and implements the db-create and option
 * subcommands on it. SettingsFor loads the stored settings from the data folder and lets a
 * --database argument override the address. That argument is removed from args, so every command
 * has it taken before it reads its positional arguments. RunOption reads or writes one named
 * setting, masking secrets on output and checking an API host value before saving it.
 */
#include "tools/DatabaseCommands.h"

#include "db/OptionNames.h"
#include "db/uDataModule.h"
#include "net/ApiHostRule.h"
#include "platform/AppPaths.h"

#include <QFileInfo>
#include <iostream>

namespace orkal::tools {

// Only the first occurrence is taken. When the flag is the last argument it has no value, so the
// result is empty and the flag stays in args, where a later positional check will see it. Example:
// args {"get","--database","x.fdb","N"} with name "--database" returns "x.fdb" and leaves
// {"get","N"}.
QString ToolContext::TakeOption(const QString& name) {
    const qsizetype i = args.indexOf(name);
    if (i < 0 || i + 1 >= args.size())
        return {};
    const QString value = args[i + 1];
    args.remove(i, 2);
    return value;
}

namespace {

db::DatabaseSettings SettingsFor(ToolContext& ctx) {
    db::DatabaseSettings settings = db::DatabaseSettings::Load(platform::DataFolder());
    const QString address = ctx.TakeOption("--database");
    // An empty --database value keeps the configured address, exactly as if the option were
    // absent.
    if (!address.isEmpty())
        settings.address = address;
    return settings;
}

} // namespace

std::unique_ptr<db::TDataModule1> OpenDatabase(ToolContext& ctx) {
    auto module = std::make_unique<db::TDataModule1>(SettingsFor(ctx));
    QString error;
    if (!module->Connect(&error)) {
        ctx.err << "Нет соединения с БД " << module->Settings().address.toStdString() << ": "
                << error.toStdString() << "\n";
        return nullptr;
    }
    return module;
}

int RunDbCreate(ToolContext& ctx) {
    const db::DatabaseSettings settings = SettingsFor(ctx);
    // The check applies only to a local file path. An existing non-empty file is refused; a
    // zero-size or absent file goes on to Connect.
    if (!platform::IsServerAddress(settings.address) && QFileInfo(settings.address).size() > 0) {
        ctx.err << "Файл уже существует: " << settings.address.toStdString() << "\n";
        return kExitFailed;
    }
    db::TDataModule1 module(settings);
    QString error;
    if (!module.Connect(&error)) {
        ctx.err << "Не удалось создать базу данных: " << error.toStdString() << "\n";
        return kExitDatabase;
    }
    ctx.out << settings.address.toStdString() << "\n";
    return kExitOk;
}

int RunOption(ToolContext& ctx) {
    // --reveal is removed wherever it appears, and OpenDatabase then takes --database. What
    // remains in args is only the verb and its operands.
    const bool reveal = ctx.args.removeAll("--reveal") > 0;
    auto module = OpenDatabase(ctx);
    if (!module)
        return kExitDatabase;
    const QString verb = ctx.args.value(0);
    // Exactly "get NAME" must remain once the options are removed; any extra argument falls
    // through to the usage message.
    if (verb == "get" && ctx.args.size() == 2) {
        try {
            const QString value = module->GetOption(ctx.args[1]);
            // An empty secret prints as an empty line rather than as the mask.
            if (!value.isEmpty() && !reveal && db::IsSecretOption(ctx.args[1])) {
                // A secret never lands on a screen or in a terminal log by accident.
                ctx.out << "********\n";
                ctx.err << "(скрыто; --reveal показывает значение)\n";
            } else {
                ctx.out << value.toStdString() << "\n";
            }
            return kExitOk;
        } catch (const platform::DbError& e) {
            ctx.err << e.Message().toStdString() << "\n";
            return kExitDatabase;
        }
    }
    if (verb == "set" && ctx.args.size() == 3) {
        // Both names go through OptionLookupKey, so any spelling that maps to the API host key is
        // checked. A blank value skips the check and goes to SetOption as given.
        if (db::OptionLookupKey(ctx.args[1]) == db::OptionLookupKey(db::option::kAPIHost) &&
            !ctx.args[2].trimmed().isEmpty()) {
            const QString refusal = net::ApiHostRefusal(ctx.args[2]);
            if (!refusal.isEmpty()) {
                // simplified() folds the refusal's line breaks and runs of spaces into one
                // terminal line.
                ctx.err << "Настройка не сохранена: " << ctx.args[1].toStdString() << ": "
                        << refusal.simplified().toStdString() << "\n";
                return kExitFailed;
            }
        }
        if (module->SetOption(ctx.args[1], ctx.args[2]))
            return kExitOk;
        ctx.err << "Настройка не сохранена: " << ctx.args[1].toStdString() << "\n";
        return kExitFailed;
    }
    ctx.err << "usage: orkal-tool option get NAME [--reveal] | option set NAME VALUE [--database PATH]\n";
    return kExitUsage;
}

} // namespace orkal::tools
