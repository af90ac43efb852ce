#pragma once

#include "admin/GoodEditRules.h"
#include "db/ConnectionSet.h"
#include "db/GoodsEditorStore.h"
#include "platform/firebird/FbDatabase.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace orkal::admin {

// "Добавить номенклатуру" / "Редактировать номенклатуру": one good with its barcodes.
class TfmGoodEdit : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Copy, Change };

    struct Context {
        db::ConnectionSet* main = nullptr;
        db::ConnectionSet* set2 = nullptr;
        platform::FbConnectParams countries; // where the countries list reads
        QString filterText;                  // the catalogue's filter, for the "not shown" question
    };

    // Add: `source` empty, the parent given. Copy and Change: filled from `source`.
    TfmGoodEdit(const Context& context, Mode mode, const std::optional<db::GoodListRow>& source,
                int parentGroup, const QString& parentName, QWidget* parent = nullptr);

    QLabel* lblGoodID = nullptr;
    QLineEdit* edGoodID = nullptr;
    QLineEdit* edParentGroup = nullptr;
    QToolButton* btnParentGroup = nullptr;
    QToolButton* btnParentGroupClear = nullptr;
    QLineEdit* edGoodName = nullptr;
    QComboBox* cmbGoodType = nullptr;
    QLineEdit* edCountry = nullptr;
    QToolButton* btnCountry = nullptr;
    QToolButton* btnCountryClear = nullptr;
    QLineEdit* edGoodPrice = nullptr;
    QComboBox* cmbEdIzm = nullptr;
    QCheckBox* chW = nullptr;
    QComboBox* cmbNalog = nullptr;
    QComboBox* cmbMarkingType = nullptr;
    QLabel* lblPackCount = nullptr;
    QLineEdit* edPackCount = nullptr;
    QGroupBox* gbBarcodes = nullptr;
    QTableWidget* sgBarcodeGrid = nullptr;
    QToolButton* btnAddBarcode = nullptr;
    QToolButton* btnDelBarcode = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // After a save: the good's code and whether its name is shown under the filter.
    int SavedId() const { return m_savedId; }
    bool MatchesFilter() const { return m_matchesFilter; }

    // The fields as the checks see them.
    GoodForm Form() const;
    void Save();
    void AddBarcode();
    void DeleteBarcode();
    void CleanBarcodeCells();
    void ChooseParentGroup();
    void ChooseCountry();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill(const db::GoodListRow& row, bool withBarcodes);
    void UpdateWeightTexts();
    void UpdatePackCount();

    Context m_context;
    Mode m_mode;
    int m_parent = 0;
    QString m_countryCode;
    int m_savedId = 0;
    bool m_matchesFilter = true;
};

} // namespace orkal::admin
