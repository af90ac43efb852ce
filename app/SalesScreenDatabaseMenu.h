#pragma once

class QWidget;

namespace orkal::db {
class GoodsNameIndex;
class TDataModule1;
} // namespace orkal::db

namespace orkal::app {

struct SalesScreenView;

// The "База данных" menu's windows: the catalogue, its goods files, the company, counterparties,
// cashiers and countries. Each opens only while the database is connected, over the sales screen.
void BindDatabaseMenu(const SalesScreenView& view, db::TDataModule1* dataModule,
                      db::GoodsNameIndex* nameIndex, QWidget* screen);

} // namespace orkal::app
