#pragma once

#include "sale/DigitEntry.h"

#include <QDialog>

class QPushButton;

namespace orkal::app {

// The digit pad of the count and discount dialogs: 0–9, "00", the point, "С" (clear), the arrow
// (backspace) and the large Enter key.
class DigitPad : public QWidget {
    Q_OBJECT
public:
    explicit DigitPad(QWidget* parent = nullptr);
    QPushButton* EnterKey() const { return m_enter; }
    QPushButton* Key(const QString& text) const; // "1", "00", ".", "С", "←"
    bool IsPadButton(const QWidget* w) const;

signals:
    void typed(const QString& key); // a digit, "00" or "."
    void cleared();
    void backspaced();
    void entered();

private:
    QPushButton* m_enter = nullptr;
    QList<QPushButton*> m_keys;
};

// A modal dialog that fills one field from its pad and the keyboard with the digit-entry rule.
class DigitEntryDialog : public QDialog {
    Q_OBJECT
public:
    explicit DigitEntryDialog(QWidget* parent);
    DigitPad* Pad() const { return m_pad; }
    QPushButton* CancelButton() const { return m_cancel; }
    void reject() override;

protected:
    virtual QString FieldText() const = 0;
    virtual void SetFieldText(const QString& text) = 0;
    virtual sale::DigitField Field() const = 0;
    virtual void Confirm() = 0;
    virtual bool MayCancel() const { return true; }
    // Keys of one dialog only (arrows in the discount input).
    virtual bool HandleOwnKey(QKeyEvent* key) {
        (void)key;
        return false;
    }
    // Routes every key of the dialog's controls through HandleKey.
    void WatchChildren();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool HandleKey(QKeyEvent* key);
    void Type(const QString& key);

    DigitPad* m_pad = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace orkal::app
