#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace orkal::admin {

// The on-screen keyboard of the login window: digits and Latin letters into the password field.
// Stays on top, never takes the focus, and is freed when closed.
class TfmNumLatKeyBoard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOkPressMs = 90;

    TfmNumLatKeyBoard(QLineEdit& password, QPushButton& ok);

    // Centred across the screen, its top at the middle of the login window.
    void ShowBelowMiddleOf(const QWidget& loginWindow);

private:
    void Type(const QString& character);
    void PressOk();

    QLineEdit& m_password;
    QPushButton& m_ok;
};

} // namespace orkal::admin
