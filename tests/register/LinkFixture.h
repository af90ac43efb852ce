#pragma once

#include "emulators/DriverSimulator.h"
#include "register/DriverLink.h"
#include "support/PollUntil.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace orkal::testing {

using ordered_json = nlohmann::ordered_json;

// The real driver simulator on a free port, recording every request it receives.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override { StartWith(json::array()); }

    void StartWith(const json& faults) {
        sim.Start({.config = json{{"faults", faults}}.dump(), .args = {"--record-requests"}});
    }

    kkt::DriverEndpoint Endpoint(int readTimeoutMs = 5000) const {
        kkt::DriverEndpoint e;
        e.port = sim.Port();
        e.connectTimeoutMs = 2000;
        e.readTimeoutMs = readTimeoutMs;
        return e;
    }

    // The requests received, parsed with their keys in the order they came.
    std::vector<ordered_json> Received() const {
        std::vector<ordered_json> requests;
        for (const std::string& body : sim.Requests()) {
            requests.push_back(ordered_json::parse(body));
        }
        return requests;
    }

    std::vector<std::string> Commands() const {
        std::vector<std::string> names;
        for (const ordered_json& r : Received()) {
            names.push_back(r.value("command", std::string()));
        }
        return names;
    }

    // True when the register's port is free: no session was left open on the driver. (Opens one
    // and closes it again.)
    bool PortIsFree() {
        const json answer = sim.Exchange(
            {{"sessionKey", nullptr}, {"command", "OpenSession"}, {"portName", "com3"}, {"model", "185F"}});
        if (answer.value("result", -1) != 0) {
            return false;
        }
        sim.Exchange({{"sessionKey", answer["sessionKey"]}, {"command", "CloseSession"}});
        return true;
    }

    SimulatorProcess sim;
};

} // namespace orkal::testing
