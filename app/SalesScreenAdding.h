#pragma once

#include "sale/GoodsAdding.h"
#include "sale/SaleCore.h"

#include <QObject>
#include <functional>
#include <memory>

namespace orkal::db {
class DatabaseCatalogue;
class GoodsNameIndex;
class TDataModule1;
} // namespace orkal::db

namespace orkal::app {

struct SalesScreenView;

// Binds the adding paths to the sales screen: "КОД", "ШК", "Своб. цена", scans, and the good
// picked by name go to the widget-free adding rules; their boxes and dialogs open here.
class SalesScreenAdding : public QObject, private sale::AddingScreen {
    Q_OBJECT
public:
    struct Environment {
        db::TDataModule1* dataModule = nullptr;
        db::GoodsNameIndex* nameIndex = nullptr; // none: the name search asks the database
        std::function<void()> restoreMarkingStatus = [] {};
        std::function<int()> askVatRate = [] { return 0; };
        std::function<std::optional<QString>()> askRecipe = [] { return std::optional<QString>(); };
    };

    SalesScreenAdding(SalesScreenView& view, sale::SaleCore& core, Environment env, QWidget* screen);
    ~SalesScreenAdding() override;

    // The marked-goods entry; until one is given, marked goods are refused with a clear message.
    void SetMarkedGoodEntry(sale::MarkedGoodEntry* entry);

    void AddByCode();
    void AddByBarcodeFromEntryLine();
    void AddScanned(const QString& barcode);
    void AddFreePrice();
    bool AddChosenGood(const db::CatalogueRecord& good);
    // "Поиск по названию": the window stays open for the next good until closed.
    void AddByName();
    // Ctrl+N, a double click on the name, "Изменить наименование": names the current free-price row.
    void NameFreePricePosition();

    sale::GoodsAdding* Adding() const { return m_adding.get(); }

private:
    void ShowError(const QString& text) override;
    void ShowWarning(const QString& text) override;
    std::optional<db::CatalogueRecord> ChooseGood(sale::GoodsChoiceMode mode, const sale::GoodsPages& pages,
                                                  const sale::GoodsChoiceCheck& check) override;
    int AskVatRate() override;
    std::optional<QString> AskRecipe() override;
    bool TryCashierCard(const QString& code) override;
    void RestoreMarkingStatus() override;

    // The adding paths need the catalogue: none while the database is not there.
    bool Ready();
    void Done(const sale::AddOutcome& outcome);
    void LogAddedPosition() const;

    SalesScreenView& m_view;
    sale::SaleCore& m_core;
    Environment m_env;
    QWidget* m_screen;
    std::unique_ptr<db::DatabaseCatalogue> m_catalogue;
    std::unique_ptr<sale::NoMarkedGoodEntry> m_noMarkedEntry;
    sale::MarkedGoodEntry* m_markedEntry;
    std::unique_ptr<sale::GoodsAdding> m_adding;
};

} // namespace orkal::app
