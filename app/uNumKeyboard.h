#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace orkal::app {

// The on-screen numeric keyboard: a small tool window that types into the sales screen as if the
// keys were pressed there.
class TfmNumKeyboard : public QWidget {
    Q_OBJECT
public:
    explicit TfmNumKeyboard(QWidget* salesScreen);
    QPushButton* Button(const QString& text) const; // "1".."9", "0", ".", "C", "←", "*", "Esc"

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Send(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    QPointer<QWidget> m_screen;
    QList<QPushButton*> m_buttons;
};

} // namespace orkal::app
