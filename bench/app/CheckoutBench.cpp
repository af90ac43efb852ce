// "РАСЧЕТ" on the real sales screen (offscreen) against the real vt_inecrman: a receipt of 100
// positions, a third of them discounted, from the click on "РАСЧЕТ" through the payment dialog's
// "ОК" and the summary window's "ПЕЧАТАТЬ ЧЕК" until "CloseCheck" is answered and the window may
// close, the receipt recorded. The dialogs are answered at once, as if the cashier took no time. Goal: 150 ms
// median.
//
//   bench_checkout [--receipts N]
#include "app/Registration_Mode.h"
#include "bench/HundredPositions.h"
#include "db/DatabaseSetup.h"
#include "db/OptionNames.h"
#include "db/uDataModule.h"
#include "emulators/DriverSimulator.h"
#include "platform/MessageBoxes.h"
#include "register/RegisterCore.h"
#include "register/uCheckInfo.h"
#include "register/uPayCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace orkal;

namespace {

// Answers the two windows of a checkout at once and notes when each opened.
struct Cashier final : platform::MessageResponder {
    // main restarts this clock just before each click on "РАСЧЕТ", so all three times are
    // milliseconds since that click; main subtracts summaryOpenedMs from printedMs to get the span
    // of the print button alone.
    QElapsedTimer clock;
    double paymentOpenedMs = 0, summaryOpenedMs = 0, printedMs = 0;
    // The count is never reset, so main's check after each receipt fails on the first box shown
    // anywhere in the run.
    int boxes = 0;
    // Each box is echoed to stderr and answered Ok so the checkout can run on; the count, not the
    // answer, marks the failure.
    platform::MessageButton ShowMessage(const platform::MessageRequest& r) override {
        ++boxes;
        std::fprintf(stderr, "box: %s\n", qPrintable(r.text));
        return platform::MessageButton::Ok;
    }
    int RunModal(QDialog& dialog) override {
        // The payment dialog is shown so its widgets act as on screen. Its checkbox is cleared so
        // that printing waits for the summary window, OK is clicked, and the dialog's own result
        // is returned as if it had run modally.
        if (auto* pay = qobject_cast<kkt::TfmPayCheck*>(&dialog)) {
            paymentOpenedMs = clock.nsecsElapsed() / 1e6;
            pay->show();
            pay->CheckBox3->setChecked(false); // print from the summary window's button
            pay->btnOk->click();
            pay->hide();
            return pay->result();
        }
        if (auto* info = qobject_cast<kkt::TfmCheckInfo*>(&dialog)) {
            summaryOpenedMs = clock.nsecsElapsed() / 1e6;
            // The click runs printing and recording before it returns, so the time noted right
            // after it closes that span; reject then ends the window.
            info->btnPrintCheck->click();
            printedMs = clock.nsecsElapsed() / 1e6;
            info->reject();
            return info->result();
        }
        // Any other dialog is refused at once.
        return QDialog::Rejected;
    }
    QString ChooseFile(const platform::FileDialogRequest&) override { return {}; }
    bool ShowPrintPreview(const platform::PrintPreviewRequest&) override { return false; }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // With overwrite 0, an ORKAL_BIN_DIR already set is kept; otherwise the folder of the running
    // executable is used, read through /proc/self/exe.
    setenv("ORKAL_BIN_DIR", std::filesystem::read_symlink("/proc/self/exe").parent_path().c_str(), 0);
    QTemporaryDir folder;
    // The data folder and the database file below live in a temporary folder that is removed when
    // main returns.
    qputenv("ORKAL_DATA_DIR", folder.path().toUtf8());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf("--receipts");
    // Without "--receipts" and a value, 30 receipts are run; a value that is not a number gives 0.
    const int receipts = at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : 30;

    db::DatabaseSettings settings;
    settings.address = QDir(folder.path()).filePath("bench.fdb");
    db::CreatePreparedDatabase(settings.ConnectParams());
    db::TDataModule1 module(settings);
    QString error;
    if (!module.Connect(&error) || !module.SetOption(db::option::kTaxSystem, "1")) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }

    testing::SimulatorProcess sim;
    sim.Start();
    const std::string key = sim.OpenSession();
    // A shift is opened on the simulator in a session of its own, which is closed again before
    // RegisterCore is built on the same port.
    sim.Exchange(
        {{"sessionKey", key}, {"command", "OpenShift"}, {"cashierInfo", {{"cashierName", "Смена"}}}});
    sim.Exchange({{"sessionKey", key}, {"command", "CloseSession"}});
    kkt::RegisterCore registerCore(kkt::DriverEndpoint{"127.0.0.1", sim.Port(), 2000, 5000});
    registerCore.state.registerPortName = "COM3";
    registerCore.state.registerBaudRate = "115200";
    // The register is marked connected by setting its state, with no connect call.
    registerCore.state.registerConnected = true;

    Cashier cashier;
    platform::SetMessageResponder(&cashier);
    sale::SaleCore core;
    app::SalesScreenEnvironment env;
    env.dataModule = &module;
    env.registerCore = &registerCore;
    env.driverServiceExists = [] { return true; };
    app::TfmReg screen(env, core);
    screen.resize(1280, 800);
    screen.show();
    // Lets the first show finish before any timing starts.
    QCoreApplication::processEvents();
    sale::CurrentCashier who;
    who.name = "Зайцева Н.В.";
    core.state.SetCashier(who);

    std::vector<double> total, ours, register_;
    for (int n = 0; n < receipts; ++n) {
        // Each round refills the receipt that the previous checkout emptied; the check below fails
        // the run if it was not emptied.
        bench::AddHundredPositions(core.receipt);
        cashier.clock.start();
        // The click runs through both dialogs by way of Cashier::RunModal and returns only when
        // the checkout is over, so the clock read next covers the whole checkout.
        screen.View().btnCloseCheck->click();
        const double all = cashier.clock.nsecsElapsed() / 1e6;
        if (cashier.boxes || core.receipt.HasPositions()) {
            std::fprintf(stderr, "receipt %d was not printed\n", n);
            return 1;
        }
        total.push_back(all);
        register_.push_back(cashier.printedMs - cashier.summaryOpenedMs);
        // The span left over after the print button, e.g. 140 ms in all with 95 ms between the
        // summary window opening and the print ending leaves 45 ms.
        ours.push_back(all - (cashier.printedMs - cashier.summaryOpenedMs));
    }
    std::printf("receipts of 100 positions: %d\n", receipts);
    std::printf("from the click on \"РАСЧЕТ\" to the window closed, median: %.1f ms (max %.1f)\n",
                Median(total), *std::max_element(total.begin(), total.end()));
    std::printf("  printing and recording (\"ПЕЧАТАТЬ ЧЕК\" to the receipt in the database): %.1f ms\n",
                Median(register_));
    std::printf("  checks, positions, the two windows and the reset:  %.1f ms\n", Median(ours));
    // The responder is removed before the Cashier object goes out of scope.
    platform::SetMessageResponder(nullptr);
    return 0;
}
