/*
 * Runs the login window. It connects the database through the environment's data module and fills
 * the name box from the user list. A cashier signs in either by name and password or by card
 * characters that the window gathers from every key press. A successful sign-in stores the cashier
 * in the shared sales-screen state, hides the window and calls the environment's sales-screen
 * hook. An event filter on the window and its children previews each key once: it feeds the hidden
 * Edit1 buffer, which CardLogin reads on Ctrl+I. The status label shows connection progress and
 * failures, with the engine's reason as its tooltip.
 */
#include "admin/uAuthor.h"

#include "admin/CashierLogin.h"
#include "admin/uNumLatKeyBoard.h"
#include "db/UserStore.h"
#include "db/uDataModule.h"
#include "platform/DialogButtons.h"
#include "platform/EventLog.h"
#include "platform/EventWait.h"
#include "platform/MessageBoxes.h"
#include "platform/firebird/DbError.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orkal::admin {

namespace {

constexpr const char* kNoServiceOnConnect =
    " Программа не обнаружила службу FireBird.     \r\n Подключение к Базе Данных невозможно.     \r\n\r\n"
    " Перезапустите программу Orkal.     ";
constexpr const char* kNoServiceOnLogin =
    "Не установлена СУБД FireBird 2.5.    \n\rРежим работы ''С Базой Данных'' недоступен.   ";

} // namespace

TfmAuthor::TfmAuthor(LoginEnvironment env, sale::SalesScreenState& state, QWidget* parent)
    : QWidget(parent), m_env(std::move(env)), m_state(state) {
    setObjectName("TfmAuthor");
    setWindowTitle(kCaption);

    cmbLogin = new QComboBox(this);
    cmbLogin->setObjectName("cmbLogin");
    cmbLogin->setEditable(true);
    // NoInsert keeps typed names out of the list, so the box holds only names read by LoadNames.
    cmbLogin->setInsertPolicy(QComboBox::NoInsert);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName("edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    for (QWidget* field : {static_cast<QWidget*>(cmbLogin), static_cast<QWidget*>(edPassword)})
        field->setContextMenuPolicy(Qt::NoContextMenu);
    // The editable combo's inner line edit is a widget of its own, so its context menu is turned
    // off separately.
    cmbLogin->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    ListBoxUserPost = new QListWidget(this);
    ListBoxUserPost->setObjectName("ListBoxUserPost");
    ListBoxUserINN = new QListWidget(this);
    ListBoxUserINN->setObjectName("ListBoxUserINN");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    chkWithoutDatabase = new QCheckBox(" работать без подключения к БД", this);
    chkWithoutDatabase->setObjectName("chkWithoutDatabase");
    // These stay hidden. The two lists get one entry per user at the same index as the name box,
    // Edit1 gathers card characters, and the checkbox only gates CardLogin.
    for (QWidget* hidden : {static_cast<QWidget*>(ListBoxUserPost), static_cast<QWidget*>(ListBoxUserINN),
                            static_cast<QWidget*>(Edit1), static_cast<QWidget*>(chkWithoutDatabase)})
        hidden->hide();

    btnOK = platform::NamedButton(this, "OK", "btnOK");
    btnCancel = platform::NamedButton(this, "ОТМЕНА", "btnCancel");
    Button2 = platform::NamedButton(this, "KB", "Button2");
    Button1 = platform::NamedButton(this, "ЗАКРЫТЬ ПРОГРАММУ", "Button1");
    btnOpenDB = platform::NamedButton(this, "Подключиться к БД", "btnOpenDB");
    lblStatusDB = new QLabel(this);
    lblStatusDB->setObjectName("lblStatusDB");
    // No button becomes a default that Enter would press; what Enter does is set by the
    // returnPressed connections below.
    for (QPushButton* b : {btnOK, btnCancel, Button2, Button1, btnOpenDB})
        b->setAutoDefault(false);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Пользователь", this), 0, 0);
    fields->addWidget(cmbLogin, 0, 1, 1, 2);
    fields->addWidget(new QLabel("Пароль", this), 1, 0);
    fields->addWidget(edPassword, 1, 1);
    fields->addWidget(Button2, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* status = new QHBoxLayout;
    status->addWidget(lblStatusDB, 1);
    status->addWidget(btnOpenDB);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(Button1);
    layout->addLayout(status);
    setMinimumWidth(420);

    connect(btnOK, &QPushButton::clicked, this, &TfmAuthor::Login);
    // Enter after the name goes on to the password; Enter after the password is OK.
    connect(cmbLogin->lineEdit(), &QLineEdit::returnPressed, edPassword, [this] { edPassword->setFocus(); });
    connect(edPassword, &QLineEdit::returnPressed, this, &TfmAuthor::Login);
    connect(btnCancel, &QPushButton::clicked, this, &TfmAuthor::Cancel);
    connect(Button1, &QPushButton::clicked, this, &TfmAuthor::CloseProgram);
    connect(Button2, &QPushButton::clicked, this, &TfmAuthor::ShowKeyboard);
    connect(btnOpenDB, &QPushButton::clicked, this, &TfmAuthor::OpenDatabase);
    // The window sees every key first: the card's characters, Ctrl+I and Delete.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // The window itself is filtered too, for a key press when no widget has focus.
    installEventFilter(this);
}

TfmAuthor::~TfmAuthor() {
    // m_keyboard is a QPointer, so it is null once the keyboard window is gone, and close is
    // called only on a live one.
    if (m_keyboard)
        m_keyboard->close();
}

void TfmAuthor::ShowStatus(const QString& text, const char* colour, const QString& detail) {
    lblStatusDB->setText(text);
    lblStatusDB->setStyleSheet(QString("color: %1;").arg(colour));
    lblStatusDB->setToolTip(detail); // the engine's reason, for the service engineer
    // repaint draws at once rather than on a later event-loop pass, so the blue waiting text is
    // visible while the following Connect call blocks.
    lblStatusDB->repaint();
}

void TfmAuthor::ConnectDatabase() {
    // Without a data module nothing happens. On failure the status turns red with the engine's
    // message; on success it turns green, and LoadNames may turn it red again if reading the users
    // fails.
    if (!m_env.dataModule)
        return;
    ShowStatus("Подключаюсь к БД. Ждите...", "blue");
    QString error;
    if (!m_env.dataModule->Connect(&error)) {
        ShowStatus(kNotConnected, "red", error);
        return;
    }
    ShowStatus(kConnected, "green");
    LoadNames();
}

bool TfmAuthor::LoadNames() {
    // All four controls are cleared first, so a failed read leaves an empty name box rather than
    // stale names.
    cmbLogin->clear();
    ListBoxUserPost->clear();
    ListBoxUserINN->clear();
    edPassword->clear();
    try {
        for (const db::UserRecord& row : db::ReadUserList(m_env.dataModule->Main())) {
            // Each user goes into the name box (trimmed name, id as item data) and into both
            // hidden lists, keeping the three aligned by index.
            cmbLogin->addItem(row.fio.trimmed(), row.id);
            ListBoxUserPost->addItem(row.post);
            ListBoxUserINN->addItem(row.inn);
        }
    } catch (const platform::DbError& e) {
        ShowStatus(kNotConnected, "red", QString::fromUtf8(e.what()));
        return false;
    }
    // Index -1 and empty text start with no user chosen, so Login's blank-name check applies until
    // one is typed or picked.
    cmbLogin->setCurrentIndex(-1);
    cmbLogin->setEditText(QString());
    return true;
}

void TfmAuthor::OpenDatabase() {
    // The service check comes before the data-module check, so a missing service is reported even
    // without a data module.
    if (!m_env.databaseServiceExists()) {
        platform::ShowError(kNoServiceOnConnect);
        return;
    }
    if (!m_env.dataModule)
        return;
    ShowStatus("Пытаюсь подключиться к БД. Ждите...", "blue");
    QString error;
    // Connect is tried only when not already connected; an existing connection just gets its names
    // reloaded.
    if (!m_env.dataModule->IsConnected() && !m_env.dataModule->Connect(&error)) {
        ShowStatus(kNotConnected, "red", error);
        return;
    }
    ShowStatus("Пытаюсь соединиться с БД. Ждите...", "blue");
    // On failure LoadNames has already set the red status, so only success is reported here.
    if (LoadNames())
        ShowStatus(kConnected, "green");
}

void TfmAuthor::Login() {
    // A blank name does nothing, not even a message.
    if (cmbLogin->currentText().trimmed().isEmpty())
        return;
    if (!m_env.databaseServiceExists()) {
        platform::ShowError(kNoServiceOnLogin);
        ShowStatus(kNotConnected, "red");
        return;
    }
    // Without a live connection the press is ignored with no message.
    if (!m_env.dataModule || !m_env.dataModule->IsConnected())
        return;
    // PasswordLogin is handed RunBesideEventLoop to run its work with; its outcome chooses one of
    // the four reactions below.
    const SignInResult result = PasswordLogin(m_env.dataModule->Main(), cmbLogin->currentText(),
                                              edPassword->text(), platform::RunBesideEventLoop);
    switch (result.outcome) {
    case SignInResult::Outcome::Ignored:
        return;
    case SignInResult::Outcome::Refused:
        // The log keeps at most the first 50 characters of the trimmed name.
        platform::LogEvent("Вход не выполнен: " + cmbLogin->currentText().trimmed().left(50));
        platform::ShowError(result.message);
        return;
    case SignInResult::Outcome::DatabaseFailed:
        ShowStatus(kNotConnected, "red");
        return;
    case SignInResult::Outcome::SignedIn:
        SignIn(result.cashier);
        return;
    }
}

void TfmAuthor::CardLogin() {
    // With the checkbox ticked nothing happens, and Edit1 keeps its characters.
    if (chkWithoutDatabase->isChecked())
        return;
    const QString collected = Edit1->text();
    Edit1->clear();
    if (!m_env.dataModule || collected.trimmed().isEmpty())
        return;
    // The typed name and password are cleared so that a card attempt does not leave them behind.
    cmbLogin->setEditText(QString());
    edPassword->clear();
    const SignInResult result = CardLoginInWindow(m_env.dataModule->Main(), collected);
    // Ignored gets no reaction, as in Login.
    if (result.outcome == SignInResult::Outcome::Refused)
        platform::ShowError(result.message);
    else if (result.outcome == SignInResult::Outcome::DatabaseFailed)
        ShowStatus(kNotConnected, "red");
    else if (result.outcome == SignInResult::Outcome::SignedIn)
        SignIn(result.cashier);
}

void TfmAuthor::SignIn(const sale::CurrentCashier& cashier) {
    platform::LogEvent("Вход в программу: " + cashier.name.trimmed());
    m_state.SetCashier(cashier);
    // The window hides before the sales screen is shown, and hideEvent closes the on-screen
    // keyboard.
    hide();
    m_env.showSalesScreen();
}

void TfmAuthor::Cancel() {
    cmbLogin->setEditText(QString());
    edPassword->clear();
    Edit1->clear();
}

void TfmAuthor::CloseProgram() {
    // No is the default answer, so the program ends only on an explicit Yes.
    const auto answer = platform::ShowMessage({platform::MessageKind::Question, QString(), kCloseQuestion,
                                               platform::MessageButton::Yes | platform::MessageButton::No,
                                               platform::MessageButton::No});
    if (answer != platform::MessageButton::Yes)
        return;
    // When the environment sets a terminate hook, it is used instead of QApplication::quit.
    if (m_env.terminate)
        m_env.terminate();
    else
        QApplication::quit();
}

void TfmAuthor::ShowKeyboard() {
    // The keyboard is built once and reused, and it is given references to the password field and
    // the OK button.
    if (!m_keyboard)
        m_keyboard = new TfmNumLatKeyBoard(*edPassword, *btnOK);
    m_keyboard->ShowBelowMiddleOf(*this);
}

void TfmAuthor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Every time the window is shown, the name and password start empty.
    cmbLogin->setEditText(QString());
    edPassword->clear();
    // Only the connected state is refreshed here; without a connection the label keeps whatever it
    // last showed.
    if (m_env.dataModule && m_env.dataModule->IsConnected())
        ShowStatus(kConnected, "green");
    cmbLogin->setFocus();
}

void TfmAuthor::hideEvent(QHideEvent* event) {
    if (m_keyboard)
        m_keyboard->close();
    QWidget::hideEvent(event);
}

bool TfmAuthor::eventFilter(QObject* watched, QEvent* event) {
    // A key passes the focused widget and then, unless taken, its parents: preview it once.
    const QWidget* focused = QApplication::focusWidget();
    // When nothing has focus, the window itself is the one that previews the key.
    if (event->type() == QEvent::KeyPress && (watched == focused || (!focused && watched == this)))
        return PreviewKey(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

bool TfmAuthor::PreviewKey(QKeyEvent* key) {
    const auto mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key->key() == Qt::Key_I && mods == Qt::ControlModifier) {
        // Returning true consumes Ctrl+I, so the focused widget never receives it.
        CardLogin();
        return true;
    }
    // Delete empties the card buffer, and each printable key is appended; typing "a" then "b"
    // makes Edit1 "ab". Both keys still reach the focused field, because false is returned.
    if (key->key() == Qt::Key_Delete && mods == Qt::NoModifier)
        Edit1->clear();
    else if (!key->text().isEmpty() && key->text().at(0).isPrint())
        Edit1->setText(Edit1->text() + key->text());
    return false;
}

} // namespace orkal::admin
