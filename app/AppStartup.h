#pragma once

#include <QString>
#include <memory>

namespace orkal::db {
class GoodsNameIndex;
class TDataModule1;
} // namespace orkal::db
namespace orkal::platform {
class SingleInstance;
}
namespace orkal::admin {
class TfmAuthor;
}
namespace orkal::kkt {
struct RegisterCore;
}
namespace orkal::sale {
struct SaleCore;
}

namespace orkal::app {

class TfmReg;

inline constexpr const char* kApplicationTitle = "Orkal  ФФД 1.2 v 3.12.0.25";
inline constexpr const char* kNoDatabaseServiceMessage =
    " Программа не обнаружила службу FireBird.      \r\n Установите СУБД FireBird 2.5.    \r\n\r\n"
    " Если СУБД FireBird установлена, попробуйте запустить     \r\n программу от имени администратора.     ";

// The program's start: single instance, service checks, data module, driver service, the
// hidden sales screen and the login window that opens it. Needs a QApplication.
class Workstation {
public:
    enum class StartResult { Run, AlreadyRunning, NoDatabaseService };

    Workstation();
    ~Workstation();

    StartResult Start();
    TfmReg* SalesScreen() const { return m_salesScreen.get(); }

private:
    // A cashier signed in: the sales screen opens (its first show runs once) in their rights.
    void ShowSalesScreen();
    void RaiseVisibleWindow();

    std::unique_ptr<platform::SingleInstance> m_instance;
    std::unique_ptr<db::TDataModule1> m_dataModule;
    std::unique_ptr<db::GoodsNameIndex> m_nameIndex; // outlives the windows that search it
    std::unique_ptr<kkt::RegisterCore> m_register;
    std::unique_ptr<sale::SaleCore> m_sale;
    std::unique_ptr<TfmReg> m_salesScreen;
    std::unique_ptr<admin::TfmAuthor> m_login;
    bool m_salesScreenShown = false;
};

// The whole program: start, then the window event loop until shutdown.
int RunWorkstation(int argc, char** argv);

} // namespace orkal::app
