/*
 * Connects each "База данных" menu item to the window it opens over the sales screen. The
 * connection state is checked at every click, not when the items are bound, so a database that
 * connects later still opens the windows, and a null data module or a dropped connection makes a
 * click do nothing. Each window gets what it needs from the data module: most take its connection
 * parameters, the company, suppliers and users windows take its main connection, and the catalogue
 * also gets the name index.
 */
#include "app/SalesScreenDatabaseMenu.h"

#include "admin/uCompany.h"
#include "admin/uCountries.h"
#include "admin/uGoods.h"
#include "admin/uGoodsLoadSettings.h"
#include "admin/uProcessMovement.h"
#include "admin/uUsers.h"
#include "app/SalesScreenView.h"
#include "db/uDataModule.h"
#include "platform/MessageBoxes.h"
#include "warehouse/uSuppliers.h"

#include <QAction>

namespace orkal::app {

void BindDatabaseMenu(const SalesScreenView& view, db::TDataModule1* dataModule,
                      db::GoodsNameIndex* nameIndex, QWidget* screen) {
    // The connection has the screen as context, so it ends with the screen; open is copied into
    // the slot, which then owns it.
    auto whenConnected = [dataModule, screen](QAction* action, auto open) {
        QObject::connect(action, &QAction::triggered, screen, [dataModule, open] {
            if (dataModule && dataModule->IsConnected())
                open(*dataModule);
        });
    };
    whenConnected(view.N13, [screen](db::TDataModule1& m) {
        admin::ShowCountries(m.Settings().ConnectParams(), screen);
    });
    whenConnected(view.MGoodsDB, [screen, nameIndex](db::TDataModule1& m) {
        admin::TfmGoods::Context context;
        context.main = &m.Main();
        context.set2 = &m.Set2();
        context.countries = m.Settings().ConnectParams();
        context.nameIndex = nameIndex;
        // The catalogue runs modally, so the context's pointers into the data module only have to
        // outlive this call.
        admin::TfmGoods goods(context, screen);
        platform::RunModal(goods);
    });
    // The catalogue's goods files: each window works on its own attachment.
    whenConnected(view.MLoadCSV, [screen](db::TDataModule1& m) {
        admin::ShowGoodsLoadSettings(m.Settings().ConnectParams(), admin::TfmGoodsLoadSettings::kLoad,
                                     screen);
    });
    whenConnected(view.MUnloadCSV, [screen](db::TDataModule1& m) {
        admin::ShowGoodsLoadSettings(m.Settings().ConnectParams(), admin::TfmGoodsLoadSettings::kUnload,
                                     screen);
    });
    whenConnected(view.MGoodsLoad, [screen](db::TDataModule1& m) {
        admin::LoadAtolGoodsFile(m.Settings().ConnectParams(), screen);
    });
    whenConnected(view.MGoodsUnLoad, [screen](db::TDataModule1& m) {
        admin::UnloadAtolGoodsFile(m.Settings().ConnectParams(), screen);
    });
    whenConnected(view.MCompany, [screen](db::TDataModule1& m) { admin::ShowCompany(m.Main(), screen); });
    whenConnected(view.MConractors,
                  [screen](db::TDataModule1& m) { warehouse::ShowSuppliers(m.Main(), screen); });
    whenConnected(view.MUsersDB, [screen](db::TDataModule1& m) {
        admin::TfmUsers users(m.Main(), screen);
        platform::RunModal(users);
    });
}

} // namespace orkal::app
