#pragma once

#include "register/PaymentBalance.h"

#include <QDialog>
#include <array>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orkal::kkt {

// What the payment dialog is opened with.
struct PayCheckInput {
    QString totalText;      // the receipt total, "100.00"
    QString caption;        // by operation type
    QString payTypeDefault; // the setting "PayTypeDefault"
    ContactKind contactKind = ContactKind::None;
    QString contact; // the e-mail address or phone number
    bool legalEntity = false;
    QString buyerName;
    QString buyerInn;
};

// The payment dialog: the cashier splits the receipt total into cash, cashless and prepayment and
// may type the cash received. The rules live in PaymentBalance; the window forwards keys, clicks
// and double clicks to it and shows its state. "ОК" closes the dialog with Accepted only when the
// split adds up; its values stay readable afterwards.
class TfmPayCheck : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHeight = 425;
    static constexpr int kHeightWithBuyer = 520;

    explicit TfmPayCheck(QWidget* parent = nullptr);

    // Takes the values the next show starts from; the show steps run when the window shows.
    void SetInput(const PayCheckInput& input);
    // Shows the dialog modally through the one door; true when "ОК" closed it.
    bool Run(const PayCheckInput& input);

    QString CashText() const { return m_balance.Text(PayField::Cash); }
    QString CashlessText() const { return m_balance.Text(PayField::Cashless); }
    QString PrepaymentText() const { return m_balance.Text(PayField::Prepayment); }
    QString ReceivedText() const { return m_balance.Text(PayField::Received); }
    bool PrintAtOnce() const;
    // The contact changed in the contact dialog while the window is open.
    void SetContact(ContactKind kind, const QString& contact);
    // The contact line as the window shows it.
    ContactCaptions ContactLine() const;
    bool OkPressed() const { return m_okPressed; }
    const PaymentBalance& Balance() const { return m_balance; }

    QLabel* lblCheckSumm = nullptr;
    QCheckBox* CheckBox1 = nullptr; // наличными
    QCheckBox* CheckBox2 = nullptr; // безналичными
    QCheckBox* chPrePay = nullptr;
    QCheckBox* CheckBox3 = nullptr; // печатать чек
    QLineEdit* Memo1 = nullptr;     // cash
    QLineEdit* Memo2 = nullptr;     // cashless
    QLineEdit* memoPrePay = nullptr;
    QLineEdit* Memo3 = nullptr; // received
    std::array<QPushButton*, 10> btnDigit{};
    QPushButton* btnDoubleZero = nullptr;
    QPushButton* btnPoint = nullptr;
    QPushButton* btnBackspace = nullptr;
    QPushButton* btnClearField = nullptr; // "С"
    std::vector<QPushButton*> banknotes;  // each carries its value in the property "value"
    QPushButton* btnClearReceived = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QWidget* pnlBuyer = nullptr;
    QLabel* lblBuyerName = nullptr;
    QLabel* lblBuyerInn = nullptr;
    QLabel* lblContactCaption = nullptr;
    QLabel* lblContact = nullptr;
    QAction* MTelefon = nullptr;

signals:
    // The cashier asked for the contact dialog (double click on a filled contact label or the menu).
    void contactRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ApplyShow();
    bool HandleKey(QKeyEvent* event);
    void Refresh();
    void Ok();
    QLineEdit* FieldEdit(PayField field) const;
    QCheckBox* KindBox(PayField field) const;

    PayCheckInput m_input;
    PaymentBalance m_balance;
    bool m_okPressed = false;
    std::array<QLabel*, 4> m_arrows{};
};

} // namespace orkal::kkt
