// A marked unit from the scanner's Enter to the unit accepted, through the real scan dialog, the
// sales screen's marking binding and the real vt_inecrman (its marking system answering at once);
// then a receipt of those units cleared, which ends the session that held their codes.
//
//   bench_marked_scan [--units N]   (default 50)
#include "app/SalesScreenMarking.h"
#include "emulators/DriverSimulator.h"
#include "platform/MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

using namespace orkal;

namespace {

// sendEvent delivers press and release synchronously, so the dialog has handled both before this
// returns.
void SendKey(QWidget* widget, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// Types each dialog's scan as a scanner does and times its Enter; any box is a failure.
class ScannerResponder final : public platform::MessageResponder {
public:
    // main sets the text before each RequestMarkCode; RunModal types it into the dialog.
    QString scan;
    std::vector<double> ms;
    QStringList boxes;

    platform::MessageButton ShowMessage(const platform::MessageRequest& request) override {
        boxes << request.text;
        // Each box is recorded and answered No; main stops the run as soon as the list is not
        // empty.
        return platform::MessageButton::No;
    }
    // The characters are sent one key at a time with Key_unknown, as a scanner burst arrives; only
    // the closing Return is timed, and the dialog's result is returned as if it had run modally.
    int RunModal(QDialog& dialog) override {
        dialog.show();
        for (QChar c : scan)
            SendKey(&dialog, Qt::Key_unknown, QString(c));
        QElapsedTimer t;
        t.start();
        SendKey(&dialog, Qt::Key_Return, "\r");
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        return dialog.result();
    }
    QString ChooseFile(const platform::FileDialogRequest&) override { return {}; }
    bool ShowPrintPreview(const platform::PrintPreviewRequest&) override { return false; }
};

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    // Nearest rank: index min(size - 1, floor(size * p)), so 49 values at p = 0.99 give index 48,
    // and p = 1.0 is clamped to the last value, the maximum.
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

} // namespace

int main(int argc, char** argv) {
    setenv("ORKAL_BIN_DIR", std::filesystem::read_symlink("/proc/self/exe").parent_path().c_str(), 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf("--units");
    // At least 10 units are run whatever is asked, so at least 9 timings remain once the first is
    // set apart.
    const int units = std::max(10, at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : 50);

    testing::SimulatorProcess sim;
    // A marking delay of 0 makes the simulator's marking system answer at once.
    sim.Start({.config = "", .args = {"--marking-delay", "0"}});
    kkt::RegisterCore core(kkt::DriverEndpoint{"127.0.0.1", sim.Port(), 2000, 5000});
    core.state.registerPortName = "COM3";
    core.state.registerBaudRate = "115200";
    sale::SaleCore sale;
    sale.state.SetOperationType(1);
    app::SalesScreenMarking::Environment env;
    env.registerCore = &core;
    app::SalesScreenMarking marking(sale, env, nullptr);
    ScannerResponder scanner;
    platform::SetMessageResponder(&scanner);

    db::CatalogueRecord milk;
    milk.id = 1001;
    milk.name = "Молоко 3,2% 1 л";
    milk.price = "89.90";
    milk.unit = 0;
    milk.markType = 13;
    for (int i = 0; i < units; ++i) {
        // Dairy codes of one GTIN, a serial each, typed without their group separator.
        scanner.scan = QString("0104610053149777215%1%2").arg(i, 5, 10, QChar('0')).arg("93dGVz");
        sale::CurrentGood current;
        current.unit = milk.unit;
        // A unit fails if the request is refused or if any box appeared while it ran.
        if (!marking.Entry().RequestMarkCode(milk, "4610053149777", current) || !scanner.boxes.isEmpty()) {
            std::fprintf(stderr, "unit %d not accepted: %s\n", i, qPrintable(scanner.boxes.join(" | ")));
            return 1;
        }
        sale::NewPosition p;
        p.goodId = QString::number(milk.id);
        p.name = milk.name;
        p.price = milk.price;
        p.kind = "P";
        p.markType = "13";
        const int row = sale.receipt.FindPositionRow(p.goodId);
        // A row above zero means milk is already on the receipt: its quantity is set to the units
        // so far, i + 1; the first unit adds the row with quantity 1.
        if (row > 0) {
            sale.receipt.SetCell(row, sale::kColQuantity, QString::number(i + 1));
        } else {
            p.quantity = "1";
            sale.receipt.AddPosition(p);
        }
        // Called after the row already holds the new unit.
        marking.Entry().UnitWritten(milk, current, 1);
    }
    // The first timing is set apart because that unit opens the session.
    std::vector<double> held(scanner.ms.begin() + 1, scanner.ms.end());
    std::printf("first unit (opens the session) %.2f ms\n", scanner.ms.front());
    std::printf("%zu units, scanner's Enter to unit accepted: median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                held.size(), Percentile(held, 0.5), Percentile(held, 0.99), Percentile(held, 1.0));

    QElapsedTimer t;
    t.start();
    sale.receipt.ClearReceipt();
    const double clearMs = double(t.nsecsElapsed()) / 1e6;
    // Clearing must have ended the held session and dropped every live unit; either one left fails
    // the run.
    if (core.flags.sessionHeld || !sale.markedUnits.Live().empty()) {
        std::fprintf(stderr, "the cleared receipt still holds its session or units\n");
        return 1;
    }
    std::printf("receipt of %d marked units cleared, held session ended: %.2f ms\n", units, clearMs);
    platform::SetMessageResponder(nullptr);
    return 0;
}
