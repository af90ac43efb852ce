#pragma once

#include "sale/CurrentGood.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orkal::marking {

// The part of a pack of a marked good that is sold: "Продать" of "Всего в упаковке", or the whole
// pack.
class TfmQueryFractionalCount : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Дробное количество";

    explicit TfmQueryFractionalCount(QWidget* parent = nullptr);

    // The good the question is about, before showing; the pack size fills the total when it fits.
    void SetGood(const QString& goodName, const QString& markTypeName, int packCount);
    // Set by OK: the part sold, cleared when the whole pack goes.
    const sale::PartialSale& Part() const { return m_partialSale; }

    QLineEdit* CountSold() const { return m_sold; }
    QLineEdit* TotalPack() const { return m_total; }
    QCheckBox* Wholly() const { return m_wholly; }
    QPushButton* OkButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Confirm();
    void WhollyToggled(bool wholly);

    QLabel* m_goodName;
    QLabel* m_markingName;
    QLabel* m_soldLabel;
    QLabel* m_totalLabel;
    QLineEdit* m_sold;
    QLineEdit* m_total;
    QCheckBox* m_wholly;
    QPushButton* m_ok;
    QString m_initialTotal;
    sale::PartialSale m_partialSale;
};

// Asks for the part of the pack to sell; nothing when the cashier cancelled.
std::optional<sale::PartialSale> AskPartOfPack(QWidget* parent, const QString& goodName,
                                               const QString& markTypeName, int packCount);

} // namespace orkal::marking
