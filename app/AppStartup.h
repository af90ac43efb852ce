#pragma once

#include <QString>
#include <memory>

namespace orkal::db {
class TDataModule1;
}
namespace orkal::platform {
class SingleInstance;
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

// The program's start: single instance, service checks, data module, driver service, sales
// screen. Needs a QApplication.
class Workstation {
public:
    enum class StartResult { Run, AlreadyRunning, NoDatabaseService };

    Workstation();
    ~Workstation();

    StartResult Start();
    TfmReg* SalesScreen() const { return m_salesScreen.get(); }

private:
    std::unique_ptr<platform::SingleInstance> m_instance;
    std::unique_ptr<db::TDataModule1> m_dataModule;
    std::unique_ptr<sale::SaleCore> m_sale;
    std::unique_ptr<TfmReg> m_salesScreen;
};

// The whole program: start, then the window event loop until shutdown.
int RunWorkstation(int argc, char** argv);

} // namespace orkal::app
