#pragma once

class QWidget;

namespace orkal::db {
class TDataModule1;
}
namespace orkal::sale {
struct SaleCore;
}
namespace orkal::scales {
class ScaleLinkState;
}

namespace orkal::app {

struct SalesScreenView;

// "Сервис" → "Настройки": the settings dialog over the sales screen while the database is
// connected; a save switches the running screen's permissive mode and taxation label.
void BindSettingsMenu(const SalesScreenView& view, db::TDataModule1* dataModule, sale::SaleCore& core,
                      scales::ScaleLinkState& scale, QWidget* screen);

} // namespace orkal::app
