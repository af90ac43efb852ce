/*
 * Shared helpers for the simulator tests. The free functions build JSON requests and their parts,
 * and SimulatorTest starts a fresh SimulatorProcess before each test and sends every request
 * through it. Amounts are in hundredths and qty in ten-thousandths of a unit, so Goods(name,
 * 10000, 5000) is one unit at 50.00.
 */
#pragma once

#include "emulators/DriverSimulator.h"

#include <gtest/gtest.h>

namespace orkal::testing {

// Builds a request: sessionKey, command, then the given keys.
inline json Request(const std::string& key, const std::string& command, const json& keys = json::object()) {
    json r{{"sessionKey", key}, {"command", command}};
    // update runs after sessionKey and command are set, so the given keys can override those two
    // as well.
    r.update(keys);
    return r;
}

inline json Cashier(const std::string& name = "Зайцева Н.В.") {
    return {{"cashierName", name}};
}

// Fills in paymentFormCode 4 and productTypeCode 1; unit 0 and taxCode 1 apply unless the caller
// gives others.
inline json Goods(const std::string& name, std::int64_t qty, std::int64_t price, int unit = 0,
                  int taxCode = 1) {
    return {{"productName", name},  {"qty", qty},           {"measureUnit", unit}, {"taxCode", taxCode},
            {"paymentFormCode", 4}, {"productTypeCode", 1}, {"price", price}};
}

inline json Payment(std::int64_t cash, std::int64_t ecash = 0) {
    return {{"payment", {{"cash", cash}, {"ecash", ecash}}}};
}

// A simulator started fresh for each test.
class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override { sim.Start(Launch()); }
    // Virtual so that a derived fixture can start the simulator differently; the default is an
    // empty Launch.
    virtual SimulatorProcess::Launch Launch() { return {}; }

    json Send(const std::string& key, const std::string& command, const json& keys = json::object()) {
        return sim.Exchange(Request(key, command, keys));
    }
    // Sends and expects success.
    json Ok(const std::string& key, const std::string& command, const json& keys = json::object()) {
        json a = Send(key, command, keys);
        // value with -1 turns an answer with no result into a failure rather than an exception;
        // the answer is returned even on failure, so the test goes on.
        EXPECT_EQ(a.value("result", -1), 0) << command << ": " << a.dump();
        return a;
    }
    std::string OpenShiftSession() {
        const std::string key = sim.OpenSession();
        Ok(key, "OpenShift", {{"cashierInfo", Cashier()}});
        return key;
    }

    SimulatorProcess sim;
};

} // namespace orkal::testing
