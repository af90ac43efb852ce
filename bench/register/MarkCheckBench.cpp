// One marking-code check from the call to the code accepted, against the real vt_inecrman on a
// loopback port: a sale of a whole piece, checked online with the verdict ready at once. The first
// check opens the session; every later one takes the held session over, checks, polls the verdict,
// accepts and hands the session back to a new hold worker.
//
//   bench_mark_check [--checks N]   (default 500)
#include "emulators/DriverSimulator.h"
#include "register/MarkCodeCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

using namespace orkal;

namespace {

// Shows nothing; counts what would have been a box.
class SilentScreen final : public kkt::MarkCheckScreen {
public:
    void ShowCheckProgress(const QString&) override {}
    void CloseCheckProgress() override {}
    void ShowError(const QString& text) override { boxes << text; }
    void ShowWarning(const QString& text) override { boxes << text; }
    bool AskToSell(const QString& text) override {
        boxes << text;
        return false;
    }
    void RestoreMarkingStatus() override {}
    void DisableSettling() override {}
    QStringList boxes;
};

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

} // namespace

int main(int argc, char** argv) {
    setenv("ORKAL_BIN_DIR", std::filesystem::read_symlink("/proc/self/exe").parent_path().c_str(), 0);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf("--checks");
    const int checks = std::max(200, at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : 500);

    testing::SimulatorProcess sim;
    sim.Start({.config = "", .args = {"--marking-delay", "0"}});
    kkt::RegisterCore core(kkt::DriverEndpoint{"127.0.0.1", sim.Port(), 2000, 5000});
    core.state.registerPortName = "COM3";
    core.state.registerBaudRate = "115200";
    SilentScreen screen;

    std::vector<double> ms;
    double firstMs = 0;
    for (int i = 0; i <= checks; ++i) {
        kkt::MarkCheckInput input;
        input.formattedCode = QString("0104600439931256215Mfq%1\x1d"
                                      "93dGVz")
                                  .arg(i, 6, 10, QChar('0'));
        QElapsedTimer t;
        t.start();
        const kkt::MarkCheckResult r = kkt::CheckMarkCodeInRegister(core, screen, input, {});
        const double elapsed = t.nsecsElapsed() / 1e6;
        if (!r.accepted || !screen.boxes.isEmpty()) {
            std::fprintf(stderr, "check %d not accepted: %s\n", i, qPrintable(screen.boxes.join(" | ")));
            return 1;
        }
        if (i == 0)
            firstMs = elapsed;
        else
            ms.push_back(elapsed);
    }
    kkt::EndHeldSession(core.flags, core.link, core.state);

    std::printf("first check (opens the session) %.2f ms\n", firstMs);
    std::printf(
        "%zu checks in the held session, call to accepted: median %.2f ms, p99 %.2f ms, max %.2f ms\n",
        ms.size(), Percentile(ms, 0.5), Percentile(ms, 0.99), Percentile(ms, 1.0));
    return 0;
}
