#pragma once

// The permissive mode's service against the marking API simulator on loopback ports, with its host
// list on a real database and its day files in a temporary folder.
#include "../db/SchemaDb.h"
#include "db/UpgradeSchema.h"
#include "emulators/MarkApiSimulator.h"
#include "permissive/PermissiveService.h"
#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orkal::testing {

class PermissiveFixture : public ::testing::Test {
protected:
    using json = nlohmann::json;

    PermissiveFixture() : db(Layout::Current) {
        const db::UpgradeReport report = db::RunUpgrade(db.Set());
        EXPECT_TRUE(report.errors.isEmpty()) << report.errors.join("; ").toStdString();
    }

    // Starts the simulator and a service pointed at it (its directory, its module).
    void Start(const json& config, std::vector<std::string> args = {}, net::TlsTrust trust = {},
               const char* scheme = "http") {
        // A restarted simulator appends to the same record: count from here.
        seenBefore = sim.Requests().size();
        sim.Start({config.is_null() ? std::string("{}") : config.dump(), std::move(args)});
        options.enabled = true;
        options.token = "test-token";
        options.host = QString("%1://127.0.0.1:%2").arg(scheme).arg(sim.ApiPort());
        options.url = "/api/v4/true-api";
        options.timeoutMs = 1500;
        options.lmHost = QString("http://127.0.0.1:%1").arg(sim.LmPort());
        options.lmLogin = "admin";
        options.lmPassword = "admin";
        service = std::make_unique<permissive::PermissiveService>(
            permissive::PermissiveService::Setup{&db.Set(), &db.Set(), std::move(trust), logs.Path()});
        service->SetOptions(options);
    }

    // Runs the host list's refresh when due and waits until it has ended.
    void Refresh() {
        platform::WaitFlag ended;
        QObject::connect(service.get(), &permissive::PermissiveService::cdnRefreshEnded, &ended,
                         [&ended] { ended.Set(); });
        service->RefreshCdnHostsIfDue();
        if (service->RefreshRunning()) {
            ASSERT_TRUE(platform::WaitFor(ended, 20000)) << "the host list's refresh did not end";
        }
    }

    // The requests the simulator received since it was last started.
    std::vector<json> Requests() const {
        std::vector<json> all = sim.Requests();
        all.erase(all.begin(), all.begin() + std::ptrdiff_t(std::min(seenBefore, all.size())));
        return all;
    }
    // The code requests among them.
    std::vector<json> CodeRequests() const {
        std::vector<json> found;
        for (const json& r : Requests())
            if (r.value("path", "").ends_with("/codes/check"))
                found.push_back(r);
        return found;
    }
    std::string HostOf(const json& request) const { return request.value("path", "").substr(0, 6); }

    QString DayFile() const {
        QFile file(logs.File("Logs/" + QDate::currentDate().toString("yyyy_MM_dd") + ".txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    SchemaDb db;
    TempFolder logs;
    MarkApiSimulator sim;
    sale::TAPIOptions options;
    std::unique_ptr<permissive::PermissiveService> service;
    std::size_t seenBefore = 0;
};

// A marking code of the GTIN as a scanner gives it, escaped for the request.
inline QString CodeOf(const char* gtin, const char* serial = "5abcdefghijk") {
    return QString("01") + gtin + "21" + serial + "\\u001d93dGVz";
}

} // namespace orkal::testing
