// Driver service speed as the workstation meets it: every exchange on a new loopback connection.
//   build/bin/bench_vt_inecrman
// Each benchmark repeats 10 times and reports the median of the repetitions.
#include "emulators/vt_inecrman/DriverServer.h"
#include "emulators/vt_inecrman/Frame.h"
#include "emulators/vt_inecrman/SimulatedRegister.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace orkal::driversim;

// A simulator in this process on a free port, with its own temporary state folder.
class BenchSimulator {
public:
    // TMPDIR falls back to /tmp. mkdtemp rewrites the trailing XXXXXX in place, which is why the
    // pattern is a mutable string passed through data().
    BenchSimulator() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/vt_inecrman-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp");
        }
        // The folder is kept so the destructor can remove it along with everything the simulator
        // wrote.
        m_folder = pattern;
        SimulatorOptions options;
        options.stateDir = m_folder;
        // Order matters: the log takes its path from the register's store, and the server holds
        // references to both.
        m_register = std::make_unique<SimulatedRegister>(options);
        m_log = std::make_unique<ServiceLog>(m_register->Store().LogPath(), false);
        m_server = std::make_unique<DriverServer>(*m_register, *m_log);
        std::string error;
        // Port 0 lets the system pick a free port; Exchange later asks the server for it through
        // Port().
        if (!m_server->Start(0, &error)) {
            throw std::runtime_error(error);
        }
    }
    // The server is stopped and destroyed before the register it refers to is released.
    ~BenchSimulator() {
        m_server->Stop();
        m_server.reset();
        m_register.reset();
        std::filesystem::remove_all(m_folder);
    }

    // connect, one frame each way, close
    Json Exchange(const Json& request) const {
        // Each call opens its own socket, so every timing includes connecting and closing, as the
        // workstation does for each exchange.
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(m_server->Port());
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The descriptor is closed before throwing so a failed connect does not leave it open.
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            throw std::runtime_error("connect");
        }
        const int one = 1;
        // TCP_NODELAY sends the small frame at once instead of holding it back under Nagle's
        // algorithm, which could otherwise add delay to each round trip.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        WriteAll(fd, EncodeFrame(request.dump()));
        // Any status other than Ok throws, so a broken exchange ends the benchmark instead of
        // being timed.
        const FrameRead answer = ReadFrame(fd, FrameReadLimits{});
        close(fd);
        if (answer.status != FrameStatus::Ok) {
            throw std::runtime_error("no answer");
        }
        return Json::parse(answer.body);
    }

    // A result of 0 counts as success; a reply without "result" reads as -1 and throws with both
    // request and answer in the message.
    Json Ok(const Json& request) const {
        Json a = Exchange(request);
        if (a.value("result", -1) != 0) {
            throw std::runtime_error(request.dump() + " -> " + a.dump());
        }
        return a;
    }

    // OpenSession is sent with a null key; the key in its reply addresses the OpenShift that
    // follows and every later command.
    std::string OpenShiftSession() const {
        const std::string key = Ok({{"sessionKey", nullptr},
                                    {"command", "OpenSession"},
                                    {"portName", "com3"},
                                    {"baudRate", 115200},
                                    {"model", "185F"}})["sessionKey"];
        Ok({{"sessionKey", key},
            {"command", "OpenShift"},
            {"cashierInfo", {{"cashierName", "Зайцева Н.В."}}}});
        return key;
    }

private:
    std::string m_folder;
    std::unique_ptr<SimulatedRegister> m_register;
    std::unique_ptr<ServiceLog> m_log;
    std::unique_ptr<DriverServer> m_server;
};

// GetDriverInfo needs no session, so this measures the connection and framing cost with little
// work behind it.
void BM_DriverInfoExchange(benchmark::State& state) {
    BenchSimulator sim;
    const Json request{{"command", "GetDriverInfo"}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(sim.Exchange(request));
    }
}
BENCHMARK(BM_DriverInfoExchange)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// Session and shift are opened once, outside the timed loop.
void BM_CommonInfoExchange(benchmark::State& state) {
    BenchSimulator sim;
    const std::string key = sim.OpenShiftSession();
    const Json request{{"sessionKey", key}, {"command", "GetCommonInfo"}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(sim.Exchange(request));
    }
}
BENCHMARK(BM_CommonInfoExchange)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// "OpenCheck", 100 × "AddGoods", "CloseCheck": 102 exchanges, each on its own connection; the
// fiscal document is written through to the disk.
void BM_Receipt100Positions(benchmark::State& state) {
    // Each iteration is one full receipt: it opens and closes its own check, so the next iteration
    // can open again.
    BenchSimulator sim;
    const std::string key = sim.OpenShiftSession();
    const Json open{{"sessionKey", key},
                    {"command", "OpenCheck"},
                    {"checkType", 0},
                    {"taxSystem", 0},
                    {"cashierInfo", {{"cashierName", "Зайцева Н.В."}}}};
    std::vector<Json> goods;
    // The positions vary qty, tax code and price; for i = 7 that is qty 10070, taxCode 2 and price
    // 1007. They are built before the loop so JSON construction is not timed.
    for (int i = 0; i < 100; ++i) {
        goods.push_back({{"sessionKey", key},
                         {"command", "AddGoods"},
                         {"productName", "Товар № " + std::to_string(i)},
                         {"qty", 10000 + i * 10},
                         {"measureUnit", 0},
                         {"taxCode", 1 + i % 6},
                         {"paymentFormCode", 4},
                         {"productTypeCode", 1},
                         {"price", 1000 + i}});
    }
    // Ok throws on any nonzero result, which ends the run.
    for (auto _ : state) {
        sim.Ok(open);
        for (const Json& g : goods) {
            sim.Ok(g);
        }
        sim.Ok({{"sessionKey", key},
                {"command", "CloseCheck"},
                {"payment", {{"cash", 100000000}, {"ecash", 0}}}});
    }
}
// Ten repetitions, reporting only their aggregates.
BENCHMARK(BM_Receipt100Positions)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
