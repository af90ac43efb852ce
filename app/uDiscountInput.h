#pragma once

#include "app/DigitPad.h"
#include "sale/ReceiptEditing.h"

#include <functional>

class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace orkal::app {

// The discount input: a percent or a sum, on the current position or on the whole receipt.
class TfmDiscountInput : public DigitEntryDialog {
    Q_OBJECT
public:
    static constexpr const char* kPositionCaption = "Задать скидку на позицию";
    static constexpr const char* kReceiptCaption = "Задать скидку на чек";

    explicit TfmDiscountInput(QWidget* parent = nullptr);

    // Mode before showing; "Процентная скидка" is chosen.
    void SetMode(sale::DiscountMode mode);
    sale::DiscountMode Mode() const { return m_mode; }
    sale::DiscountKind Kind() const { return m_kind; }
    void ChooseKind(sale::DiscountKind kind);

    using EnterHandler =
        std::function<sale::EntryOutcome(sale::DiscountMode, sale::DiscountKind, const QString& text)>;
    void SetEnterHandler(EnterHandler handler) { m_onEnter = std::move(handler); }
    // True when the last Enter asked for a recalculation once the dialog is closed.
    bool RecalculateAfterClose() const { return m_recalculateAfterClose; }

    QLineEdit* MemoPercent() const { return m_percent; }
    QLineEdit* MemoSumma() const { return m_sum; }
    QRadioButton* PercentChoice() const { return m_percentChoice; }
    QRadioButton* SumChoice() const { return m_sumChoice; }

protected:
    QString FieldText() const override;
    void SetFieldText(const QString& text) override;
    sale::DigitField Field() const override;
    void Confirm() override;
    bool HandleOwnKey(QKeyEvent* key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* Chosen() const;

    QGroupBox* m_group = nullptr;
    QRadioButton *m_percentChoice = nullptr, *m_sumChoice = nullptr;
    QLineEdit *m_percent = nullptr, *m_sum = nullptr;
    sale::DiscountMode m_mode = sale::DiscountMode::Position;
    sale::DiscountKind m_kind = sale::DiscountKind::Percent;
    EnterHandler m_onEnter;
    bool m_recalculateAfterClose = false;
};

} // namespace orkal::app
