#pragma once

#include "sale/GoodsAdding.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <optional>

class QTableView;
class QPushButton;

namespace orkal::app {

// The goods one barcode found, fetched a page at a time as the list scrolls: a begins-with
// match may find thousands, and the list opens with what it shows.
class GoodsFoundModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPage = 100;
    GoodsFoundModel(sale::GoodsPages pages, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const db::CatalogueRecord& Record(int row) const { return m_records[size_t(row)]; }

private:
    sale::GoodsPages m_pages;
    std::vector<db::CatalogueRecord> m_records;
    bool m_complete = false;
};

// "По ШТРИХКОДУ найдено:" / "По 'весовому' ШК найдено: ": the cashier picks one of the goods.
class TfmGoodsFound : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kBarcodeCaption = "По ШТРИХКОДУ найдено:";
    static constexpr const char* kWeightCaption = "По 'весовому' ШК найдено: ";

    TfmGoodsFound(sale::GoodsChoiceMode mode, sale::GoodsPages pages, sale::GoodsChoiceCheck check,
                  QWidget* parent = nullptr);

    // The record "ОК" let go, after the dialog ended with Accepted.
    const std::optional<db::CatalogueRecord>& Chosen() const { return m_chosen; }
    QTableView* Grid() const { return m_grid; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Choose();

    sale::GoodsChoiceCheck m_check;
    GoodsFoundModel* m_model;
    QTableView* m_grid;
    std::optional<db::CatalogueRecord> m_chosen;
};

} // namespace orkal::app
