/*
 * Binds "Сервис" → "Настройки" to the settings dialog. The click handler first checks the database
 * connection, then builds an options context from the stored settings, the scale link, the serial
 * ports of the data folder and the extra CA file. It also passes a callback that applies the saved
 * settings to the running screen.
 */
#include "app/SalesScreenSettingsMenu.h"

#include "admin/uOptions.h"
#include "app/SalesScreenStart.h"
#include "app/SalesScreenView.h"
#include "db/OptionNames.h"
#include "db/uDataModule.h"
#include "platform/AppPaths.h"
#include "platform/MessageBoxes.h"
#include "platform/SerialPorts.h"
#include "sale/SaleCore.h"

#include <QAction>

namespace orkal::app {

void BindSettingsMenu(const SalesScreenView& view, db::TDataModule1* dataModule, sale::SaleCore& core,
                      scales::ScaleLinkState& scale, QWidget* screen) {
    // The lambda holds core and scale by reference, so both must outlive the action. With screen
    // as the context object, Qt drops the connection once screen is destroyed.
    QObject::connect(view.MOptions, &QAction::triggered, screen, [dataModule, &core, &scale, screen] {
        // The settings live in the database: without it there is nothing to show or save.
        if (!dataModule || !dataModule->IsConnected()) {
            platform::ShowError("Нет соединения с базой данных: настройки недоступны.     ");
            return;
        }
        admin::OptionsContext context;
        context.settings = &dataModule->Set4();
        context.scale = &scale;
        context.serialPorts = platform::SerialPorts(platform::DataFolder());
        context.trust.extraCaFile = ReadOption(*dataModule, db::option::kAPICaFile).trimmed();
        // Runs after a save, so the running screen reads its permissive mode and VAT wording again
        // from the database.
        context.applySaved = [dataModule, &core] { ApplySavedSettings(*dataModule, core.state); };
        admin::TfmOptions::Show(std::move(context), screen);
    });
}

} // namespace orkal::app
