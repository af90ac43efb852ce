/*
 * An on-screen keyboard of digits and Latin letters for the login window's password field. The
 * keys are laid out row by row from `kRows`, and each one appends its character. Backspace and
 * clear act on the field directly. OK presses the login window's own button. The window is a tool
 * window that stays on top and does not take focus, so focus remains in the login window while
 * keys are clicked.
 */
#include "admin/uNumLatKeyBoard.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace orkal::admin {

namespace {

// Each string is one grid row, and each character's position in the string is its column.
const char* const kRows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};

} // namespace

TfmNumLatKeyBoard::TfmNumLatKeyBoard(QLineEdit& password, QPushButton& ok)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_password(password), m_ok(ok) {
    setObjectName("TfmNumLatKeyBoard");
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* grid = new QGridLayout(this);
    auto key = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Pressing a key must not take focus from the login window.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(44, 40);
        return b;
    };
    int row = 0;
    for (const char* letters : kRows) {
        int column = 0;
        for (const char* c = letters; *c; ++c) {
            const QString character(QChar::fromLatin1(*c));
            QPushButton* b = key(character, "");
            // Key names follow the character, for example "keyQ".
            b->setObjectName("key" + character);
            grid->addWidget(b, row, column++);
            connect(b, &QPushButton::clicked, this, [this, character] { Type(character); });
        }
        ++row;
    }
    QPushButton* backspace = key("←", "btnBackspace");
    QPushButton* clear = key("C", "btnClear");
    QPushButton* okKey = key("OK", "btnKeyboardOK");
    // Rows 2 and 3 are shorter (9 and 7 letters), so backspace fills column 9 of row 2, and clear
    // and the two-column OK fill columns 7 to 9 of row 3.
    grid->addWidget(backspace, 2, 9);
    grid->addWidget(clear, 3, 7);
    grid->addWidget(okKey, 3, 8, 1, 2);
    connect(backspace, &QPushButton::clicked, this, [this] { m_password.backspace(); });
    connect(clear, &QPushButton::clicked, this, [this] { m_password.clear(); });
    connect(okKey, &QPushButton::clicked, this, &TfmNumLatKeyBoard::PressOk);
}

void TfmNumLatKeyBoard::Type(const QString& character) {
    // Always appends at the end, wherever the field's cursor is.
    m_password.setText(m_password.text() + character);
}

void TfmNumLatKeyBoard::PressOk() {
    // The cashier sees the login window's button go down and up before it acts.
    m_ok.setDown(true);
    // The timer is tied to the login button, so the click is dropped if that button is destroyed
    // within `kOkPressMs`.
    QTimer::singleShot(kOkPressMs, &m_ok, [ok = &m_ok] {
        ok->setDown(false);
        ok->click();
    });
}

void TfmNumLatKeyBoard::ShowBelowMiddleOf(const QWidget& loginWindow) {
    // Sizes the window first so that `width()` is final before the position is worked out.
    adjustSize();
    const QRect screen = loginWindow.screen()->availableGeometry();
    const QRect login = loginWindow.frameGeometry();
    // For example, with a 1920-pixel screen starting at 0 and a 600-pixel keyboard, x = (1920 -
    // 600) / 2 = 660, and y is the login window's top plus half its height.
    move(screen.left() + (screen.width() - width()) / 2, login.top() + login.height() / 2);
    show();
    raise();
}

} // namespace orkal::admin
