/*
 * Implements demo-catalogue and db-upgrade, two commands that change a database's contents or
 * schema and then print a summary with the elapsed time. Both open the database through
 * OpenDatabase. demo-catalogue then closes the module's connections and fills the database from
 * its connection parameters. db-upgrade works through the module's main connection and sends its
 * progress messages to err as they arrive.
 */
#include "tools/SchemaCommands.h"

#include "db/DemoCatalogue.h"
#include "db/UpgradeSchema.h"
#include "db/uDataModule.h"
#include "tools/DatabaseCommands.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <ostream>

namespace orkal::tools {

namespace {

// Upper bound for --goods; when --goods is absent the count is 2000.
constexpr int kMaxDemoGoods = 1000000;

std::string Text(const QString& s) {
    return s.toStdString();
}

// Example: {3, 7} gives "3 7", and an empty list gives "-".
std::string Steps(const std::vector<int>& steps) {
    std::string out;
    for (int s : steps)
        out += (out.empty() ? "" : " ") + std::to_string(s);
    return out.empty() ? "-" : out;
}

} // namespace

int RunDemoCatalogue(ToolContext& ctx) {
    const QString goodsText = ctx.TakeOption("--goods");
    bool ok = true;
    // A non-number, zero, a negative value or a count above the bound all give the usage message,
    // e.g. --goods 0 or --goods abc.
    const int goods = goodsText.isEmpty() ? 2000 : goodsText.toInt(&ok);
    if (!ok || goods < 1 || goods > kMaxDemoGoods) {
        ctx.err << "usage: orkal-tool demo-catalogue [--goods N (1.." << kMaxDemoGoods
                << ")] [--database PATH]\n";
        return kExitUsage;
    }
    auto module = OpenDatabase(ctx);
    if (!module)
        return kExitDatabase;
    QElapsedTimer timer;
    timer.start();
    try {
        // Connections are closed first because FillDemoDatabase is given connection parameters,
        // not the module.
        module->DisconnectAll();
        const db::DemoSummary s = db::FillDemoDatabase(module->Settings().ConnectParams(), {goods});
        ctx.out << "Демонстрационный каталог: " << s.groups << " групп, " << s.goods << " товаров ("
                << s.weightGoods << " весовых, " << s.markedGoods << " маркированных), " << s.barcodes
                << " штрихкодов, " << s.counterparties << " контрагентов; " << timer.elapsed() << " мс\n"
                << "Префикс весового штрихкода: " << Text(s.weightPrefix) << "\n"
                << "Пример штрихкода: " << Text(s.sampleBarcode)
                << ", весовой этикетки (1,250 кг): " << Text(s.sampleWeightBarcode) << "\n"
                << "Маркированное молоко: штрихкод " << Text(s.sampleMarkedBarcode)
                << ", его DataMatrix 0104610053149777215d/wuU93dGVz\n"
                << "Настройки магазина: СНО ОСН, ККТ на COM3 (115200), оплата наличными\n"
                << "Пользователи (пароли показаны один раз, в базе хранятся только их хеши):\n"
                << "  " << Text(s.adminName) << " (админ): " << Text(s.adminPassword) << "\n"
                << "  " << Text(s.cashierName) << " (кассир): " << Text(s.cashierPassword) << "\n";
        return kExitOk;
    } catch (const platform::DbError& e) {
        ctx.err << Text(e.Message()) << "\n";
        return kExitFailed;
    }
}

int RunDbUpgrade(ToolContext& ctx) {
    auto module = OpenDatabase(ctx);
    if (!module)
        return kExitDatabase;
    QElapsedTimer timer;
    timer.start();
    const db::UpgradeReport report =
        db::RunUpgrade(module->Main(), {[&](const QString& text) { ctx.err << Text(text) << "\n"; }});
    ctx.out << "changed steps: " << Steps(report.changed) << "\n"
            << "failed steps: " << Steps(report.failed) << "\n"
            << "added: " << (report.extras.isEmpty() ? "-" : Text(report.extras.join(' '))) << "\n"
            << "result: " << (report.result ? "true" : "false") << "; " << timer.elapsed() << " ms\n";
    for (const QString& e : report.errors)
        ctx.err << Text(e) << "\n";
    // The exit code depends only on the failed steps; report.result and report.errors do not
    // change it.
    return report.failed.empty() ? kExitOk : kExitFailed;
}

} // namespace orkal::tools
