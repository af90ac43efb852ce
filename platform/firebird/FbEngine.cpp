#include "platform/firebird/FbEngine.h"

#include "platform/Services.h"
#include "platform/firebird/FbApi.h"
#include "platform/firebird/FbDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace orkal::platform {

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

} // namespace orkal::platform
