#pragma once

#include "register/PaymentBalance.h"
#include "register/ReceiptSummary.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace orkal::kkt {

struct CheckInfoInput {
    ReceiptSummary summary;
    ContactCaptions contact; // the payment dialog's contact line
    bool printAtOnce = false;
};

// "Информация по чеку": the amounts of the receipt to be printed and "ПЕЧАТАТЬ ЧЕК". Printing
// itself is the caller's (the register and the recording stay outside the window); the window
// runs it at most once successfully, shows what it left possible, and keeps the print marker.
class TfmCheckInfo : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Информация по чеку";
    static constexpr int kPrintDelayMs = 100;
    using PrintAction = std::function<AfterPrinting()>;
    // "ТОВАРНЫЙ ЧЕК": the caller prepares and previews the cheque; the marker says what was printed.
    using GoodsChequeAction = std::function<void(qint64 printMarker)>;

    explicit TfmCheckInfo(QWidget* parent = nullptr);

    // Shows the window modally through the one door until the cashier closes it.
    void Run(const CheckInfoInput& input, PrintAction print, GoodsChequeAction goodsCheque = {});
    // 0 nothing printed, -1 printed but not recorded, else the recorded document's id.
    qint64 PrintMarker() const { return m_printMarker; }
    bool Printing() const { return m_printing; }

    QLabel* lblSumCheck = nullptr;
    QLabel* lblNal = nullptr;
    QLabel* lblEl = nullptr;
    QLabel* lblPrepay = nullptr;
    QLabel* lblGive = nullptr;
    QLabel* lblChange = nullptr;
    QLabel* lblContactCaption = nullptr;
    QLabel* lblContact = nullptr;
    QPushButton* btnPrintCheck = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnGoodsCheck = nullptr;

public slots:
    void reject() override;

private:
    void Show(const CheckInfoInput& input);
    void Print();
    void GoodsCheque();

    PrintAction m_print;
    GoodsChequeAction m_goodsCheque;
    QTimer* m_autoPrint = nullptr;
    qint64 m_printMarker = kNotPrinted;
    bool m_printing = false;
};

} // namespace orkal::kkt
