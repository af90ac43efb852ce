#pragma once

#include "SalesScreenFixture.h"
#include "emulators/DriverSimulator.h"
#include "register/RegisterCore.h"
#include "register/uConnectKKT.h"

#include <QComboBox>
#include <QPushButton>

namespace orkal::testing {

// A sales screen on a real database with the real driver simulator behind it: a cashier, the
// general taxation system, sale as the default operation, cash as the default payment.
class RegisterScreenFixture : public SalesScreenFixture {
protected:
    void SetUp() override {
        SalesScreenFixture::SetUp();
        sim.Start(SimulatorLaunch());
        registerCore =
            std::make_unique<kkt::RegisterCore>(kkt::DriverEndpoint{"127.0.0.1", sim.Port(), 2000, 5000});
        env.registerCore = registerCore.get();
        env.driverServiceExists = [] { return true; };
        SetOptions({{"TaxSystem", "1"}, {"OperDefault", "1"}, {"PayTypeDefault", "0"}});
        sale::CurrentCashier cashier;
        cashier.name = "Зайцева Н.В.";
        cashier.inn = "123456789012";
        core.state.SetCashier(cashier);
    }

    virtual SimulatorProcess::Launch SimulatorLaunch() const { return {}; }

    // The screen shown, the register connected through its dialog and the shift opened.
    app::TfmReg& ReadyScreen() {
        auto& s = ShowScreen();
        door.ExpectDialog([](QDialog& d) {
            auto& dialog = dynamic_cast<kkt::TfmConnectKKT&>(d);
            dialog.cmbPort->setCurrentIndex(dialog.cmbPort->findText("COM3"));
            dialog.cmbBaudRate->setCurrentText("115200");
            dialog.btnConnect->click();
            return dialog.result();
        });
        s.View().M_KKT_ON->trigger();
        s.View().M_OpenSession->trigger();
        EXPECT_TRUE(door.Boxes().empty());
        return s;
    }

    SimulatorProcess sim;
    std::unique_ptr<kkt::RegisterCore> registerCore;
    ScriptedResponder door;
};

} // namespace orkal::testing
