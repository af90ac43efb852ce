#pragma once

#include "app/DigitPad.h"
#include "sale/ReceiptEditing.h"

#include <functional>

class QLineEdit;

namespace orkal::app {

// The count input: quantity (mode 1) or unit price (mode 2) of the current position, or the weight
// or volume of a marked good being added (mode 5, which only Enter can close).
class TfmCountInput : public DigitEntryDialog {
    Q_OBJECT
public:
    enum Mode { kNone = 0, kQuantity = 1, kPrice = 2, kMarkedAmount = 5 };
    static constexpr const char* kQuantityCaption = "Ввод количества";
    static constexpr const char* kPriceCaption = "Ввод/изменение цены";
    static constexpr const char* kWeightCaption = "Введите вес";
    static constexpr const char* kVolumeCaption = "Продаваемый объем";

    explicit TfmCountInput(QWidget* parent = nullptr);

    // The mode goes in before showing; mode 5 takes its caption from the caller.
    void SetMode(int mode, const QString& caption = {});
    int Mode() const { return m_mode; }
    // What Enter does in modes 1 and 2.
    using EnterHandler = std::function<sale::EntryOutcome(const QString& display)>;
    void SetEnterHandler(EnterHandler handler) { m_onEnter = std::move(handler); }
    // Called whenever the dialog becomes active (the on-screen keyboard closes then).
    void SetActivatedHandler(std::function<void()> handler) { m_onActivated = std::move(handler); }
    // The amount entered in mode 5, three decimals.
    const QString& EnteredAmount() const { return m_enteredAmount; }
    QLineEdit* Display() const { return m_display; }

protected:
    QString FieldText() const override;
    void SetFieldText(const QString& text) override;
    sale::DigitField Field() const override;
    void Confirm() override;
    bool MayCancel() const override { return m_mode != kMarkedAmount; }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLineEdit* m_display = nullptr;
    int m_mode = kNone;
    EnterHandler m_onEnter;
    std::function<void()> m_onActivated;
    QString m_enteredAmount;
};

} // namespace orkal::app
