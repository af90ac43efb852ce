// The driver link as the workstation uses it, against the real vt_inecrman on a loopback port:
// every operation connects anew. Goal: one exchange on a new connection well under 1 ms.
//   build/bin/bench_register_link
// Each benchmark repeats 10 times and reports the median of the repetitions.
#include "bench/HundredPositions.h"
#include "emulators/DriverSimulator.h"
#include "register/FiscalPositions.h"
#include "register/FiscalReceipt.h"
#include "register/LinkOperations.h"
#include "register/ShiftOperations.h"
#include "sale/OperationCodes.h"
#include "sale/SaleCore.h"
#include "shared/Money.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace orkal::kkt;

orkal::testing::SimulatorProcess& Simulator() {
    static const auto sim = [] {
        auto s = std::make_unique<orkal::testing::SimulatorProcess>();
        s->Start();
        return s;
    }();
    return *sim;
}

DriverEndpoint Endpoint() {
    DriverEndpoint e;
    e.port = Simulator().Port();
    return e;
}

void BM_ExchangeOnNewConnection(benchmark::State& st) {
    DriverLink link(Endpoint());
    const QString request = request::GetDriverInfo();
    for (auto _ : st) {
        benchmark::DoNotOptimize(link.ExchangeOnNewConnection(request));
    }
    link.Drop();
}
BENCHMARK(BM_ExchangeOnNewConnection)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// Drop, connect, exchange, read "result", drop: the common operation.
void BM_SendGetCommonInfo(benchmark::State& st) {
    DriverLink link(Endpoint());
    LinkState state;
    SendOpenSession(link, state, "com3", "115200", {});
    if (state.lastResult != 0) {
        st.SkipWithError("no session");
        return;
    }
    for (auto _ : st) {
        benchmark::DoNotOptimize(SendGetCommonInfo(link, state, state.sessionKey));
    }
    SendCloseSession(link, state, state.sessionKey);
}
BENCHMARK(BM_SendGetCommonInfo)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// A whole session around an operation: "OpenSession", then "CloseSession" and "ClosePorts".
void BM_OpenAndCloseSession(benchmark::State& st) {
    DriverLink link(Endpoint());
    LinkState state;
    for (auto _ : st) {
        SendOpenSession(link, state, "com3", "115200", {});
        if (state.lastResult != 0) {
            st.SkipWithError("no session");
            break;
        }
        SendCloseSession(link, state, state.sessionKey);
    }
}
BENCHMARK(BM_OpenAndCloseSession)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// What shows nothing: the shift operations timed without windows.
class SilentScreen final : public OperationScreen {
public:
    void ShowProgress(const QString&, const QString&) override { m_shown = true; }
    void SetProgressText(const QString&) override {}
    bool ProgressShown() const override { return m_shown; }
    void CloseProgress() override { m_shown = false; }
    void ShowError(const QString& text) override { errors << text; }
    bool AskYesNo(const QString&) override { return true; }
    void SetRegisterLabel(const QString&) override {}
    QStringList errors;

private:
    bool m_shown = false;
};

// Opening the shift, the X-report and closing the shift with the Z-report, each a whole
// operation (its own session, the clock check, "ClosePorts"), timed one by one.
void BM_ShiftCycle(benchmark::State& st) {
    DriverLink link(Endpoint());
    LinkState state;
    state.registerPortName = "COM3";
    state.registerBaudRate = "115200";
    SilentScreen screen;
    NoHeldSession held;
    ShiftContext c{link, state, screen, held, {}};
    const ShiftCashier cashier{"Зайцева Н.В.", "123456789012"};
    double openMs = 0, xMs = 0, zMs = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        OpenShift(c, cashier);
        openMs += t.nsecsElapsed() / 1e6;
        t.restart();
        PrintXReport(c);
        xMs += t.nsecsElapsed() / 1e6;
        t.restart();
        CloseShift(c, cashier);
        zMs += t.nsecsElapsed() / 1e6;
    }
    if (!screen.errors.isEmpty())
        st.SkipWithError(screen.errors.first().toStdString().c_str());
    st.counters["open_ms"] = benchmark::Counter(openMs, benchmark::Counter::kAvgIterations);
    st.counters["x_ms"] = benchmark::Counter(xMs, benchmark::Counter::kAvgIterations);
    st.counters["z_ms"] = benchmark::Counter(zMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShiftCycle)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// A receipt of 100 positions from "РАСЧЕТ" to "CloseCheck" answered: the checks and positions
// built from the receipt (ours), then "OpenCheck", 100 "AddGoods" and "CloseCheck" in a session of
// its own (the link and the simulator, which writes its journal to disk at "CloseCheck").
void BM_HundredPositionReceipt(benchmark::State& st) {
    DriverLink link(Endpoint());
    LinkState state;
    state.registerPortName = "COM3";
    state.registerBaudRate = "115200";
    state.registerConnected = true;
    SilentScreen screen;
    NoHeldSession held;
    ShiftContext shift{link, state, screen, held, {}};
    const ShiftCashier cashier{"Зайцева Н.В.", "123456789012"};
    OpenShift(shift, cashier);

    orkal::sale::SaleCore core;
    orkal::bench::AddHundredPositions(core.receipt);
    FiscalBuildInputs in;
    in.taxSystem = 1;
    in.taxSystemLabel = orkal::sale::TaxSystemName(1, false);
    FiscalReceiptHeader header;
    header.cashierName = cashier.name;
    header.taxSystem = 1;
    FiscalPayment payment;
    payment.cash =
        qint64(orkal::shared::UnitsToCents(orkal::shared::UnitsOrZero(core.receipt.ReceiptTotal())));
    double buildMs = 0, printMs = 0;
    FiscalReceiptContext c{link, state, screen, held, {}};
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        const FiscalBuild built = SettleReceipt(core.receipt, in);
        buildMs += t.nsecsElapsed() / 1e6;
        if (!built.Ok()) {
            st.SkipWithError(built.error.toStdString().c_str());
            break;
        }
        t.restart();
        const PrintedReceipt printed = PrintFiscalReceipt(c, header, built.positions, payment);
        printMs += t.nsecsElapsed() / 1e6;
        if (printed.outcome != PrintedReceipt::Outcome::Printed) {
            st.SkipWithError(printed.error.toStdString().c_str());
            break;
        }
    }
    CloseShift(shift, cashier);
    st.counters["build_ms"] = benchmark::Counter(buildMs, benchmark::Counter::kAvgIterations);
    st.counters["print_ms"] = benchmark::Counter(printMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HundredPositionReceipt)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // vt_inecrman is built beside this program.
    setenv("ORKAL_BIN_DIR", std::filesystem::read_symlink("/proc/self/exe").parent_path().c_str(), 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
