// The permissive mode's online check against the marking API simulator over HTTPS on a loopback
// port, with the connection kept warm: the end-to-end time of CheckCodeOnline (worker thread,
// request, answer, verdict), median and p99. Then the longest stall of the main thread's event loop
// while the host list's refresh runs in the background (each host's health check made slow).
//
//   bench_permissive [--checks N]   (default 1000)
#include "db/UpgradeSchema.h"
#include "db/uDataModule.h"
#include "emulators/MarkApiSimulator.h"
#include "permissive/PermissiveService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

using namespace orkal;
using json = nlohmann::json;

namespace {

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

// Runs the host list's refresh and returns once it has ended.
bool Refresh(permissive::PermissiveService& service) {
    platform::WaitFlag ended;
    QObject::connect(&service, &permissive::PermissiveService::cdnRefreshEnded, &ended,
                     [&ended] { ended.Set(); });
    service.RefreshCdnHostsIfDue();
    return !service.RefreshRunning() || platform::WaitFor(ended, 30000);
}

} // namespace

int main(int argc, char** argv) {
    setenv("ORKAL_BIN_DIR", std::filesystem::read_symlink("/proc/self/exe").parent_path().c_str(), 0);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf("--checks");
    const int checks = std::max(100, at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : 1000);

    testing::MarkApiSimulator sim;
    const QString cert = QString::fromStdString(sim.Folder() + "/cert.pem");
    const QString key = QString::fromStdString(sim.Folder() + "/key.pem");
    if (QProcess::execute("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                                      cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                      "subjectAltName=IP:127.0.0.1"}) != 0) {
        std::fprintf(stderr, "openssl could not make a certificate\n");
        return 1;
    }
    // Each host's health check takes 150 ms, so the refresh runs long enough to see the loop turn.
    const json config = {
        {"faults", {{{"endpoint", "cdn/health/check"}, {"action", "delay"}, {"delayMs", 150}}}}};
    sim.Start({config.dump(), {"--cert", cert.toStdString(), "--key", key.toStdString(), "--hosts", "5"}});

    QTemporaryDir folder;
    db::TDataModule1 module(db::DatabaseSettings::Defaults(folder.path()));
    QString error;
    if (!module.Connect(&error) || !db::UpgradeSchema(module)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }
    permissive::PermissiveService service(
        {&module.Set5(), &module.SetApi(), net::TlsTrust{cert}, folder.path()});
    sale::TAPIOptions options;
    options.enabled = true;
    options.token = "test-token";
    options.host = QString("https://127.0.0.1:%1").arg(sim.ApiPort());
    options.url = "/api/v4/true-api";
    options.timeoutMs = 1500;
    service.SetOptions(options);

    // The main thread's longest pause while the refresh measures the hosts in the background.
    QElapsedTimer clock;
    qint64 lastTick = 0, longestStall = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });
    clock.start();
    ticker.start();
    QElapsedTimer refreshTime;
    refreshTime.start();
    if (!Refresh(service) || service.LastRefresh().code != 0) {
        std::fprintf(stderr, "refresh: %d %s\n", service.LastRefresh().code,
                     qPrintable(service.LastRefresh().text));
        return 1;
    }
    const qint64 refreshMs = refreshTime.elapsed();
    ticker.stop();

    const QString code = "0104600000000097215abcdefghijk\\u001d93dGVz";
    const net::CheckedUnit unit{5, 0, "89.90"};
    // The first check opens the TLS connection; the rest reuse it.
    QElapsedTimer timer;
    timer.start();
    if (service.CheckCodeOnline(code, unit).result != 0) {
        std::fprintf(stderr, "the first check was not allowed\n");
        return 1;
    }
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;
    std::vector<double> ms;
    ms.reserve(size_t(checks));
    for (int i = 0; i < checks; ++i) {
        timer.restart();
        const int result = service.CheckCodeOnline(code, unit).result;
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (result != 0) {
            std::fprintf(stderr, "check %d gave %d\n", i, result);
            return 1;
        }
    }
    std::printf(
        "online check over HTTPS, warm connection, %d checks: median %.2f ms, p99 %.2f ms, max %.2f ms "
        "(first, with the TLS handshake: %.2f ms)\n",
        checks, Percentile(ms, 0.5), Percentile(ms, 0.99), Percentile(ms, 1.0), firstMs);
    std::printf(
        "host list refresh of 5 hosts (150 ms each): %lld ms; longest main-thread stall meanwhile: %lld ms\n",
        static_cast<long long>(refreshMs), static_cast<long long>(longestStall));
    return 0;
}
