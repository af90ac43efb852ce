// The driver link as the workstation uses it, against the real vt_inecrman on a loopback port:
// every operation connects anew. Goal: one exchange on a new connection well under 1 ms.
//   build/bin/bench_register_link
// Each benchmark repeats 10 times and reports the median of the repetitions.
#include "emulators/DriverSimulator.h"
#include "register/LinkOperations.h"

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

} // namespace

int main(int argc, char** argv) {
    // vt_inecrman is built beside this program.
    setenv("ORKAL_BIN_DIR", std::filesystem::read_symlink("/proc/self/exe").parent_path().c_str(), 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
