/*
 * An on-screen numeric pad that makes key events for the sales screen. Each button is made by the
 * add lambda, which places it on the grid, keeps it in m_buttons for Button to find, and connects
 * its click to an action. Every action except Esc calls Send, which delivers a press and then a
 * release to the sales screen's focused widget, or to the screen itself.
 */
#include "app/uNumKeyboard.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace orkal::app {

// The sales screen is also held in a QPointer, so Send does nothing once that screen has been
// destroyed.
TfmNumKeyboard::TfmNumKeyboard(QWidget* salesScreen)
    : QWidget(salesScreen, Qt::Tool | Qt::WindowStaysOnTopHint), m_screen(salesScreen) {
    setObjectName("fmNumKeyboard");
    setWindowTitle("Клавиатура");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(2);
    auto add = [&](const QString& text, const QString& hint, int row, int column, auto action) {
        auto* b = new QPushButton(text, this);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(40, 36);
        grid->addWidget(b, row, column);
        connect(b, &QPushButton::clicked, this, action);
        m_buttons << b;
    };
    for (int d = 1; d <= 9; ++d) {
        const QString t = QString::number(d);
        // Digits form a keypad: 1 to 3 on row 2, 4 to 6 on row 1, 7 to 9 on row 0. For d = 5 that
        // gives row 2 − 1 = 1, column 1. The key code is Qt::Key_0 plus the digit, since Qt's
        // digit keys are consecutive.
        add(t, {}, 2 - (d - 1) / 3, (d - 1) % 3, [this, t] { Send(Qt::Key_0 + t.toInt(), t); });
    }
    add("0", {}, 3, 0, [this] { Send(Qt::Key_0, "0"); });
    add(".", {}, 3, 1, [this] { Send(Qt::Key_Period, "."); });
    add("*", "умножение", 3, 2, [this] { Send(Qt::Key_Asterisk, "*"); });
    // C and ← send their key codes with empty text.
    add("C", "очистить поле ввода", 0, 3, [this] { Send(Qt::Key_Delete, {}); });
    add("←", {}, 1, 3, [this] { Send(Qt::Key_Backspace, {}); });
    add("Esc", "закрыть", 2, 3, [this] { close(); });
}

QPushButton* TfmNumKeyboard::Button(const QString& text) const {
    for (QPushButton* b : m_buttons)
        if (b->text() == text)
            return b;
    return nullptr;
}

void TfmNumKeyboard::Send(int key, const QString& text, Qt::KeyboardModifiers modifiers) {
    if (!m_screen)
        return;
    // When the screen has no focus widget, the screen itself receives the keys.
    QWidget* target = m_screen->focusWidget() ? m_screen->focusWidget() : m_screen.data();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Keys typed while the pad is active, Escape included, are forwarded rather than handled here.
void TfmNumKeyboard::keyPressEvent(QKeyEvent* event) {
    // Keys typed here belong to the sales screen.
    Send(event->key(), event->text(), event->modifiers());
}

} // namespace orkal::app
