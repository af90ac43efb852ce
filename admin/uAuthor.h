#pragma once

#include "sale/SalesScreenState.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace orkal::db {
class TDataModule1;
}

namespace orkal::admin {

class TfmNumLatKeyBoard;

// What the login window needs from the program, so tests can provide it.
struct LoginEnvironment {
    db::TDataModule1* dataModule = nullptr;
    std::function<bool()> databaseServiceExists = [] { return true; };
    // After a sign-in: the sales screen takes over (the login window hides itself).
    std::function<void()> showSalesScreen = [] {};
    std::function<void()> terminate; // "ЗАКРЫТЬ ПРОГРАММУ" answered Yes; default: quit
};

// The login window, the program's first window: a cashier signs in by name and password or with
// a card, and the sales screen opens in that cashier's name.
class TfmAuthor : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Авторизация";
    static constexpr const char* kConnected = "Есть соединение с БД";
    static constexpr const char* kNotConnected = "Нет соединения с БД";
    static constexpr const char* kCloseQuestion = "Вы желаете завершить работу с программой?     ";

    TfmAuthor(LoginEnvironment env, sale::SalesScreenState& state, QWidget* parent = nullptr);
    ~TfmAuthor() override;

    // Connects the database (creating it on a first start) and loads the names.
    void ConnectDatabase();
    // "Подключиться к БД".
    void OpenDatabase();
    void Login();     // "OK"
    void CardLogin(); // Ctrl+I
    void Cancel();    // "ОТМЕНА"
    void CloseProgram();
    void ShowKeyboard(); // "KB"

    QComboBox* cmbLogin = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* Edit1 = nullptr; // hidden: every typed character, for the card
    QListWidget *ListBoxUserPost = nullptr, *ListBoxUserINN = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *Button2 = nullptr, *Button1 = nullptr;
    QPushButton* btnOpenDB = nullptr;
    QLabel* lblStatusDB = nullptr;
    QCheckBox* chkWithoutDatabase = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowStatus(const QString& text, const char* colour, const QString& detail = {});
    bool LoadNames();
    void SignIn(const sale::CurrentCashier& cashier);
    bool PreviewKey(QKeyEvent* key);

    LoginEnvironment m_env;
    sale::SalesScreenState& m_state;
    QPointer<TfmNumLatKeyBoard> m_keyboard;
};

} // namespace orkal::admin
