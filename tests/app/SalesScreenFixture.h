/*
 * Extends DataModuleFixture with the environment and sale core that a TfmReg is built from, so a
 * test adjusts env, core or the stored options first and only then calls ShowScreen. The screen
 * lives in the fixture and is destroyed in TearDown before the base fixture closes the database it
 * uses.
 */
#pragma once

#include "app/Registration_Mode.h"
#include "support/DataModuleFixture.h"
#include "support/ScriptedResponder.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <memory>

namespace orkal::testing {

// A sales screen on a real database; terminate() only records that it was asked for.
class SalesScreenFixture : public DataModuleFixture {
protected:
    void SetUp() override {
        DataModuleFixture::SetUp();
        // A raw pointer into the module owned by the base fixture; it stays valid until the base
        // TearDown runs.
        env.dataModule = module.get();
        env.terminate = [this] { ++terminateCalls; };
        env.beforeTerminate = [this] { ++beforeTerminateCalls; };
        // A type code maps to "Тип" and the number, so code 3 gives "Тип 3".
        env.markTypeName = [](int code) { return QString("Тип %1").arg(code); };
        env.pendingReceiptsFolder = tmp.File("pending-receipts");
        // If ORKAL_BIN_DIR is unset, the path becomes "/reports/reports.rav".
        env.reportProject = qEnvironmentVariable("ORKAL_BIN_DIR") + "/reports/reports.rav";
    }
    void TearDown() override {
        // Runs before the base TearDown because the screen still points at the data module.
        screen.reset();
        DataModuleFixture::TearDown();
    }

    app::TfmReg& ShowScreen() {
        // A second call builds the new screen first; the assignment then destroys the old one.
        screen = std::make_unique<app::TfmReg>(env, core);
        screen->resize(1024, 768);
        screen->show();
        return *screen;
    }

    // A failed ASSERT returns only from this helper, which skips the remaining options, while the
    // test itself goes on running.
    void SetOptions(std::initializer_list<std::pair<const char*, const char*>> options) {
        for (const auto& [name, value] : options)
            ASSERT_TRUE(module->SetOption(name, value)) << name;
    }

    app::SalesScreenEnvironment env;
    sale::SaleCore core;
    std::unique_ptr<app::TfmReg> screen;
    int terminateCalls = 0;
    int beforeTerminateCalls = 0;
};

} // namespace orkal::testing
