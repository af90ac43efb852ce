#pragma once

#include "app/GoodsGridModel.h"
#include "app/uNumKeyboard.h"
#include "sale/ReceiptEditing.h"
#include "sale/ReceiptModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QLabel;

namespace orkal::app {

struct SalesScreenView;
class TfmCountInput;
class TfmDiscountInput;

// The open receipt on the sales screen: the model, the grid that shows it, the totals, the
// discount buttons, and the quantity, price and discount dialogs.
class ReceiptScreen : public QObject {
    Q_OBJECT
public:
    ReceiptScreen(SalesScreenView& view, QWidget* screen, sale::ReceiptModel& model,
                  const sale::SalesScreenState& state);
    ~ReceiptScreen() override;

    sale::ReceiptModel& Model() { return m_model; }
    sale::ReceiptEditing& Editing() { return m_editing; }
    TfmCountInput& CountInput() const { return *m_countInput; }
    TfmDiscountInput& DiscountInput() const { return *m_discountInput; }
    TfmNumKeyboard* NumKeyboard() const { return m_numKeyboard; }
    // Where "options.sys" is read from (its bare name in the current folder unless set).
    void SetOptionsFilePath(const QString& path) { m_optionsFile = path; }

    void ChangeQuantity();
    void ChangePrice();
    void DiscountOnPosition();
    void DiscountOnReceipt();
    // ClearReceipt with the screen's buyer, contact and return-document fields.
    void ClearReceipt();
    // "Покупатель": the legal entity or sole trader the receipt is sold to.
    void EditBuyer();
    // "Телефон / e-mail": where the electronic receipt goes. The dialog opens over `over` when given.
    void EditContact(QWidget* over = nullptr);
    void ToggleNumKeyboard();
    void CloseNumKeyboard();

    // Totals, discount buttons and the grid layout, as the model has them now.
    void ShowReceiptState();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString MaxDiscount() const;
    void ClearBuyer();
    QList<QLabel*> BuyerLabels() const;
    bool EntryLineEmpty() const;

    SalesScreenView& m_view;
    QWidget* m_screen;
    sale::ReceiptModel& m_model;
    const sale::SalesScreenState& m_state;
    sale::ReceiptEditing m_editing{m_model};
    GoodsGridModel* m_gridModel = nullptr;
    std::unique_ptr<TfmCountInput> m_countInput;
    std::unique_ptr<TfmDiscountInput> m_discountInput;
    QPointer<TfmNumKeyboard> m_numKeyboard;
    QString m_optionsFile;
};

} // namespace orkal::app
