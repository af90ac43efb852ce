/*
 * Checks whether a Firebird engine can serve an address, and controls when the engine shuts down.
 * For a server address it tries the TCP port, and for a file path it looks for the engine plugin
 * in the client's plugin directory. LeaveEngineShutdownToProgram registers a callback that refuses
 * signal-driven shutdowns, which leaves ShutdownFirebirdEngine as the program's own way to stop
 * the engine.
 */
#include "platform/firebird/FbEngine.h"

#include "platform/Services.h"
#include "platform/firebird/FbApi.h"
#include "platform/firebird/FbDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <ibase.h>

namespace orkal::platform {

namespace {

// Asked before every engine shutdown: 0 lets it go ahead, anything else leaves the engine running.
int RefuseSignalShutdown(const int reason, const int /*mask*/, void* /*arg*/) {
    // Only shutdowns caused by a signal are refused; the program's own call with
    // fb_shutrsn_app_stopped passes.
    return reason == fb_shutrsn_signal ? 1 : 0;
}

constexpr unsigned kShutdownTimeoutMs = 5000;

} // namespace

bool FirebirdEngineAvailable(const QString& address) {
    if (IsServerAddress(address)) {
        static const QRegularExpression hostPort(R"(^([^/:]+)(?:/(\d+))?:)");
        const auto m = hostPort.match(address);
        const quint16 port = m.captured(2).isEmpty() ? 3050 : m.captured(2).toUShort();
        return TcpPortAnswers(m.captured(1), port, 1500);
    }
    Firebird::IConfigManager* config = fb::Master()->getConfigManager();
    const char* plugins = config->getDirectory(Firebird::IConfigManager::DIR_PLUGINS);
    return plugins && QFileInfo::exists(QDir(QString::fromLocal8Bit(plugins)).filePath("libEngine12.so"));
}

void LeaveEngineShutdownToProgram() {
    ISC_STATUS_ARRAY status{};
    fb_shutdown_callback(status, RefuseSignalShutdown, fb_shut_confirmation, nullptr);
}

void ShutdownFirebirdEngine() {
    fb_shutdown(kShutdownTimeoutMs, fb_shutrsn_app_stopped);
}

} // namespace orkal::platform
