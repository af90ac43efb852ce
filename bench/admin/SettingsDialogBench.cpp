// The settings dialog on a database whose three lists hold every entry they can: opening it to its
// first painted page, and a save of every setting and list ("ПРИМЕНИТЬ"), committed. Synchronous
// writes, as a shop's database has them. Prints median / 99th percentile / max in ms.
#include "admin/uOptions.h"
#include "db/DatabaseSettings.h"
#include "db/uDataModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orkal;

namespace {

constexpr int kRuns = 60;

void Report(const char* what, std::vector<double> ms, const char* goal) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-36s n=%-4zu median %8.2f ms  p99 %8.2f ms  max %8.2f ms   (goal %s)\n", what, ms.size(),
                ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back(), goal);
    std::fflush(stdout);
}

double Ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

admin::OptionsContext Context(db::TDataModule1& module) {
    admin::OptionsContext context;
    context.settings = &module.Set4();
    context.serialPorts = {"ttyS0", "ttyS1", "ttyUSB0", "ttyACM0", "COM3"};
    return context;
}

// Every list filled to the last entry, every setting set: the heaviest dialog a shop can have.
void FillEverything(db::TDataModule1& module) {
    admin::TfmOptions w(Context(module));
    w.chAPICheck->click();
    w.edTokenAPI->setText("0f3a9c1e-5b7d-4e2a-9c8b-1d2e3f4a5b6c");
    w.edEmail->setText("shop@example.ru");
    w.meMaxDisc->setText("15");
    for (const admin::TfmOptions::ListPair* pair : {&w.permissiveTypes, &w.units, &w.cardTypes})
        for (int row = 0; row < pair->source->count(); ++row) {
            pair->source->setCurrentRow(row);
            pair->add->click();
        }
    if (!w.Save()) {
        std::fprintf(stderr, "the settings could not be saved\n");
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString&) {}); // the platform's notes
    QApplication app(argc, argv);
    QTemporaryDir folder;
    db::TDataModule1 module(db::DatabaseSettings::Defaults(folder.path()));
    QString error;
    if (!module.Connect(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    FillEverything(module);

    std::vector<double> opening, saving;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        admin::TfmOptions w(Context(module));
        w.show();
        w.grab(); // the first page painted
        opening.push_back(Ms(timer));

        // A change on every save, so each one writes for real.
        w.edEmail->setText(QString("shop%1@example.ru").arg(i));
        timer.start();
        if (!w.Save()) {
            std::fprintf(stderr, "a save failed\n");
            return 1;
        }
        saving.push_back(Ms(timer));
    }
    Report("open to the first painted page", opening, "< 150 ms median");
    Report("save everything and commit", saving, "< 100 ms median");
    return 0;
}
