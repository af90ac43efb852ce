// Start to the login window, on an existing database.
// Runs itself as a child process N times; each child starts the workstation the way the program
// does, waits until the login window is shown with the database connected and the names loaded
// and its events are processed, and reports how long that took from process start. The parent
// prints the median and the worst.
#include "app/AppStartup.h"
#include "app/Registration_Mode.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int RunChild(int argc, char** argv, const QElapsedTimer& sinceMain) {
    QApplication app(argc, argv);
    orkal::app::Workstation workstation;
    if (workstation.Start() != orkal::app::Workstation::StartResult::Run)
        return 2;
    QCoreApplication::processEvents();
    std::printf("%lld\n", static_cast<long long>(sinceMain.nsecsElapsed() / 1000));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (qEnvironmentVariableIsSet("ORKAL_BENCH_CHILD"))
        return RunChild(argc, argv, sinceMain);

    QTemporaryDir data;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORKAL_BENCH_CHILD", "1");
    env.insert("ORKAL_DATA_DIR", data.path());
    if (!env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");

    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    std::vector<double> inside, whole;
    for (int i = 0; i <= runs; ++i) { // run 0 creates the database and is not counted
        QProcess child;
        child.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        child.start(QString::fromLocal8Bit(argv[0]), {});
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            std::fprintf(stderr, "child failed: %s\n", child.readAllStandardError().constData());
            return 1;
        }
        const double wholeMs = clock.nsecsElapsed() / 1e6;
        if (i == 0)
            continue;
        inside.push_back(child.readAllStandardOutput().trimmed().toDouble() / 1000.0);
        whole.push_back(wholeMs);
    }
    auto report = [](const char* what, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::printf("%-44s median %7.1f ms   worst %7.1f ms   (%zu runs)\n", what, v[v.size() / 2], v.back(),
                    v.size());
    };
    report("start to login window (in process)", inside);
    report("whole process incl. exit (seen from outside)", whole);
    return 0;
}
