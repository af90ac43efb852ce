#pragma once

#include "db/GoodsCatalogue.h"
#include "db/NameIndex.h"
#include "db/NameSearchStore.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTreeWidget;

namespace orkal::db {
class DatabaseCatalogue;
class GoodsNameIndex;
class TDataModule1;
} // namespace orkal::db

namespace orkal::app {

// The goods found by the name search: identifiers in result order; a row's details are read from
// the database when it is first shown, a block of rows at a time, so price and stock are current.
class NameSearchModel final : public QAbstractTableModel {
public:
    enum Column { kId, kName, kPrice, kUnit, kCountry, kStock, kColumnCount };
    explicit NameSearchModel(db::ConnectionSet& set, QObject* parent = nullptr);

    void SetGoods(std::vector<int> ids);
    int GoodAt(int row) const { return row >= 0 && row < int(m_ids.size()) ? m_ids[std::size_t(row)] : 0; }
    int RowOf(int id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const db::NameSearchDetails* Details(int row) const;

    db::ConnectionSet& m_set;
    std::vector<int> m_ids;
    mutable std::map<int, std::map<int, db::NameSearchDetails>> m_blocks; // block number → goods read
};

// "Поиск по названию": the group tree, the filter and the goods found. OK, Enter or a double
// click on a good hands the good to the caller and leaves the window open for the next one.
class TfmGoodNameFind final : public QDialog {
public:
    using ChosenHandler = std::function<void(const db::CatalogueRecord&)>;
    static constexpr int kTypingPauseMs = 1500;

    // The index may be null or not loaded yet: the database answers the search then.
    TfmGoodNameFind(db::TDataModule1& module, db::GoodsNameIndex* index, ChosenHandler onChosen,
                    QWidget* parent = nullptr);
    ~TfmGoodNameFind() override;

    // Fills the tree, lists the goods and runs the window modally.
    int Execute();
    // Lists the goods for the current filter now.
    void Refresh();

    NameSearchModel* Model() const { return m_model; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillTree();
    void Choose();
    void GroupChosen();
    void ShowCountry(bool shown);

    db::TDataModule1& m_module;
    db::GoodsNameIndex* m_index;
    ChosenHandler m_onChosen;
    std::unique_ptr<db::DatabaseCatalogue> m_catalogue;

    QTreeWidget* m_tree = nullptr;
    QCheckBox* m_allBase = nullptr;
    QLineEdit* m_filter = nullptr;
    QRadioButton* m_contains = nullptr;
    QRadioButton* m_beginsWith = nullptr;
    QCheckBox* m_showCountry = nullptr;
    QTableView* m_grid = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_close = nullptr;
    NameSearchModel* m_model = nullptr;
    QTimer m_typingPause;
};

} // namespace orkal::app
