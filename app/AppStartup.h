#pragma once

namespace orkal::app {

inline constexpr const char* kApplicationTitle = "Orkal  ФФД 1.2 v 3.12.0.25";
inline constexpr const char* kNoDatabaseServiceMessage =
    " Программа не обнаружила службу FireBird.      \r\n Установите СУБД FireBird 2.5.    \r\n\r\n"
    " Если СУБД FireBird установлена, попробуйте запустить     \r\n программу от имени администратора.     ";

// The whole program: single instance, service checks, data module, sales screen, event loop.
int RunWorkstation(int argc, char** argv);

}  // namespace orkal::app
