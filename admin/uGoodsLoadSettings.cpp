/*
 * Lets the user pick a catalogue group in a tree and either load goods from a CSV file into it or
 * unload its goods to a CSV file, depending on the mode fixed at construction. Action checks the
 * selection and the file, switches the window into its running state, and hands ExchangeWork a
 * lambda that opens the file and calls the database load or unload routine. While that runs, a 50
 * ms timer copies the work's counts into the labels, and the Close button becomes a stop request.
 * The work's finished signal leads to Finished, which shows the result, logs it and reports any
 * message.
 */
#include "admin/uGoodsLoadSettings.h"

#include "admin/ExchangeWork.h"
#include "db/CodeTables.h"
#include "db/GoodsExchangeStore.h"
#include "db/GroupTree.h"
#include "platform/AppPaths.h"
#include "platform/EventLog.h"
#include "platform/MessageBoxes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orkal::admin {

namespace {

// Shown both when the probe before starting cannot open the file and when the work itself fails to
// open it.
const QString kFileBusy =
    QStringLiteral("Не могу выполнить операцию.      \r\nВыбранный Вами файл, похоже, открыт "
                   "другим приложением.      ");

// Puts the caption in column 0 and an empty value label in column 1 of the given row, and returns
// the value label so progress can write counts into it.
QLabel* Counter(QGridLayout* grid, int row, const QString& caption, const char* name) {
    grid->addWidget(new QLabel(caption), row, 0);
    auto* value = new QLabel;
    value->setObjectName(name);
    value->setMinimumWidth(90);
    grid->addWidget(value, row, 1);
    return value;
}

// Used only on lblResult: green for success, red for stop or error.
void SetColour(QLabel* label, const char* colour) {
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colour));
}

} // namespace

TfmGoodsLoadSettings::TfmGoodsLoadSettings(const platform::FbConnectParams& params, Mode mode,
                                           QWidget* parent)
    : QDialog(parent), m_params(params), m_mode(mode) {
    setObjectName("TfmGoodsLoadSettings");
    setWindowTitle("Параметры загрузки");
    // Build must come first: FillTree fills TreeView1, which Build creates.
    Build();
    FillTree();
    // The Close handler and Running read m_work, which exists only from here on; no click can
    // reach them before the constructor returns.
    m_work = new ExchangeWork(m_params, this);
    connect(m_work, &ExchangeWork::finished, this, &TfmGoodsLoadSettings::Finished);
    m_progressTimer = new QTimer(this);
    // Polls the work's counts 20 times a second, only between MarkRunning and Finished.
    m_progressTimer->setInterval(50);
    connect(m_progressTimer, &QTimer::timeout, this, &TfmGoodsLoadSettings::ShowProgress);
}

TfmGoodsLoadSettings::~TfmGoodsLoadSettings() = default;

bool TfmGoodsLoadSettings::Running() const {
    return m_work->Running();
}

void TfmGoodsLoadSettings::Build() {
    TreeView1 = new QTreeWidget;
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(10);
    TreeView1->setMinimumSize(260, 300);

    btnLoad = new QPushButton;
    btnLoad->setObjectName("btnLoad");
    btnClose = new QPushButton("ЗАКРЫТЬ");
    btnClose->setObjectName("btnClose");
    btnLoad->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false); // it shows that the work is alive, not how far it is
    ProgressBar1->setValue(0);
    Label3 = new QLabel;
    Label3->setObjectName("Label3");

    grbLoadMove = new QGroupBox;
    grbLoadMove->setObjectName("grbLoadMove");
    auto* loadGrid = new QGridLayout(grbLoadMove);
    // Rows 0 to 2 of the load box; only the load mode shows them.
    lblReadCount = Counter(loadGrid, 0, "Обработано строк: ", "lblReadCount");
    lblLoadCount = Counter(loadGrid, 1, "Загружено позиций: ", "lblLoadCount");
    lblUpdateCount = Counter(loadGrid, 2, "Обновлено позиций:", "lblUpdateCount");

    grbUnloadMove = new QGroupBox;
    grbUnloadMove->setObjectName("grbUnloadMove");
    auto* unloadGrid = new QGridLayout(grbUnloadMove);
    lblUnloadCount = Counter(unloadGrid, 0, "Выгружено позиций: ", "lblUnloadCount");

    grbResult = new QGroupBox("  Результат выполнения  ");
    grbResult->setObjectName("grbResult");
    lblResult = new QLabel;
    lblResult->setObjectName("lblResult");
    lblResult->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(grbResult))->addWidget(lblResult);

    chAddHead = new QCheckBox("добавить \"шапку\" (названия полей)");
    chAddHead->setObjectName("chAddHead");
    chNumberToText = new QCheckBox("текст вместо числовых значений");
    chNumberToText->setObjectName("chNumberToText");

    // Unit spellings paired with their numbers, in the order of the unit table.
    listEdizm1 = new QListWidget;
    listEdizm1->setObjectName("listEdizm1");
    listEdizm2 = new QListWidget;
    listEdizm2->setObjectName("listEdizm2");
    for (const auto& unit : db::Units()) {
        listEdizm1->addItem(QString::fromUtf8(unit.importSpelling));
        listEdizm2->addItem(QString::fromUtf8(unit.shortText));
    }
    // The unit lists are filled but kept hidden below the stretch.
    listEdizm1->hide();
    listEdizm2->hide();

    auto* side = new QVBoxLayout;
    side->addWidget(grbLoadMove);
    side->addWidget(grbUnloadMove);
    side->addWidget(chAddHead);
    side->addWidget(chNumberToText);
    side->addWidget(grbResult);
    side->addStretch();
    side->addWidget(listEdizm1);
    side->addWidget(listEdizm2);

    auto* top = new QHBoxLayout;
    top->addWidget(TreeView1, 1);
    top->addLayout(side);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnLoad);
    buttons->addStretch();
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Label3);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);

    // The keyboard goes tree, action, close.
    setTabOrder(TreeView1, btnLoad);
    setTabOrder(btnLoad, btnClose);
    connect(btnLoad, &QPushButton::clicked, this, &TfmGoodsLoadSettings::Action);
    // One button serves two purposes: while the work runs it asks the work to stop, otherwise it
    // closes the window with accept.
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (Running())
            m_work->RequestStop();
        else
            accept();
    });
}

void TfmGoodsLoadSettings::FillTree() {
    TreeView1->clear();
    // A short-lived connection of its own, built from the stored parameters, fills the tree. A
    // database error is shown, not thrown.
    db::ConnectionSet set;
    set.SetParams(m_params);
    try {
        db::FillGroupTree(TreeView1, 0, set);
    } catch (const platform::DbError& e) {
        platform::ShowError(e.Message());
    }
    // Only the top node is expanded, and only when the tree has one.
    if (QTreeWidgetItem* root = TreeView1->topLevelItem(0))
        root->setExpanded(true);
}

void TfmGoodsLoadSettings::showEvent(QShowEvent* event) {
    // Reapplied on every show, so captions, visible boxes and the two checkboxes always match the
    // mode and return to checked. The result of an earlier run is hidden.
    const bool load = m_mode == kLoad;
    setWindowTitle(load ? "Загрузка товаров из файла csv" : "Выгрузка товаров в файл csv");
    btnLoad->setText(load ? "ЗАГРУЗИТЬ" : "ВЫГРУЗИТЬ");
    grbLoadMove->setVisible(load);
    grbUnloadMove->setVisible(!load);
    grbResult->setVisible(false);
    chAddHead->setVisible(!load);
    chNumberToText->setVisible(!load);
    chAddHead->setChecked(true);
    chNumberToText->setChecked(true);
    Label3->clear();
    QDialog::showEvent(event);
    // Set after the base showEvent so the tree, not a button, takes the keyboard.
    TreeView1->setFocus();
}

void TfmGoodsLoadSettings::closeEvent(QCloseEvent* event) {
    if (Running())
        event->ignore(); // only "ОСТАНОВИТЬ" ends the work
    else
        QDialog::closeEvent(event);
}

// Escape goes through reject, so it too is ignored while the work runs.
void TfmGoodsLoadSettings::reject() {
    if (!Running())
        QDialog::reject();
}

void TfmGoodsLoadSettings::Action() {
    if (Running())
        return;
    QTreeWidgetItem* node = TreeView1->currentItem();
    // A current node that is not also selected does nothing, so the user must pick a group before
    // the button acts.
    if (!node || !node->isSelected())
        return;
    // In Unload, group 0 stands for the whole database.
    const int group = db::GroupIdOf(node);
    if (m_mode == kLoad)
        Load(group);
    else
        Unload(group, node->text(0));
}

// The shared start of both modes: it hides the last result, blocks a second start and turns Close
// into the stop button.
void TfmGoodsLoadSettings::MarkRunning(const QString& status) {
    lblResult->clear();
    grbResult->setVisible(false);
    btnLoad->setEnabled(false);
    btnClose->setText("ОСТАНОВИТЬ");
    Label3->setText(status);
    ProgressBar1->setValue(0);
    m_progressTimer->start();
}

void TfmGoodsLoadSettings::Load(int group) {
    const QString path = platform::GetOpenFileName("Загрузить товары из файла...", platform::ProgramFolder(),
                                                   "файлы CSV (*.csv);;все файлы (*)");
    if (path.isEmpty())
        return;
    // The probe only tests that the file opens before the window switches to running. It closes at
    // the end of the if, and the work then opens the file again on its own.
    if (QFile probe(path); !probe.open(QIODevice::ReadOnly)) {
        platform::ShowError(kFileBusy);
        return;
    }
    MarkRunning("Идет загрузка. Ждите...");
    lblReadCount->setText("0");
    lblLoadCount->clear();
    lblUpdateCount->clear();
    // Both hooks are set before Start, so each run uses the callbacks of its own mode.
    m_work->confirmStop = [] { return platform::AskYesNo("Остановить загрузку?      "); };
    // Asks the question as a warning with Yes and No, No being the default, and returns true only
    // for Yes.
    m_work->groupCode = [](const QString& question) {
        platform::MessageRequest request;
        request.kind = platform::MessageKind::Warning;
        request.text = question;
        request.buttons = platform::MessageButton::Yes | platform::MessageButton::No;
        request.defaultButton = platform::MessageButton::No;
        return platform::ShowMessage(request) == platform::MessageButton::Yes;
    };
    // The path and group are captured by value. If the reopen fails, a Failed outcome carrying
    // kFileBusy reaches Finished, which shows it as an error.
    m_work->Start([path, group](db::ConnectionSet& set, const db::ExchangeHooks& hooks) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return db::ExchangeOutcome{
                db::ExchangeResult::Failed, kFileBusy, db::ExchangeMessage::Error, 0, {}};
        return db::LoadCsvGoods(set, file, group, hooks);
    });
}

void TfmGoodsLoadSettings::Unload(int group, const QString& groupName) {
    try {
        db::ConnectionSet set;
        set.SetParams(m_params);
        // Checks for goods in a separate connection and disconnects it before the save dialog
        // opens. An empty result stops here, with a message for the whole base or for the group.
        const bool any = db::CsvUnloadHasGoods(set, group);
        set.database.Disconnect();
        if (!any) {
            platform::ShowError(group == 0 ? "База товаров пустая.      "
                                           : "В выбранной Вами группе нет товаров.      ");
            return;
        }
    } catch (const platform::DbError& e) {
        platform::ShowError(e.Message());
        return;
    }
    // A name of 11 or more characters is cut to its first 10 characters followed by "..."; a
    // 14-character name shows 10 of them.
    const QString title =
        group == 0 ? QStringLiteral("Выгрузить все товары из БД в файл...")
        : groupName.size() < 11
            ? QStringLiteral("Выгрузить товары из группы '%1' в файл...").arg(groupName)
            : QStringLiteral("Выгрузить товары из группы '%1...' в файл...").arg(groupName.left(10));
    QString path =
        platform::GetSaveFileName(title, platform::ProgramFolder(), "текстовые файлы (*.csv);;все файлы (*)");
    if (path.isEmpty())
        return;
    // Adds ".csv" when the last path part has no dot, so "/data/goods" becomes "/data/goods.csv"
    // while "/data/goods.txt" stays as it is.
    if (!path.contains('.') || path.section('/', -1).indexOf('.') < 0)
        path += ".csv";
    // A write-only QFile open also creates the file if it is missing and empties it if it exists.
    if (QFile probe(path); !probe.open(QIODevice::WriteOnly)) {
        platform::ShowError(kFileBusy);
        return;
    }
    MarkRunning("Идет выгрузка. Ждите...");
    lblUnloadCount->setText("0");
    m_work->confirmStop = [] { return platform::AskYesNo("Остановить выгрузку?      "); };
    // Unloading asks no group questions.
    m_work->groupCode = nullptr;
    // The checkboxes are read once here, so changing them during the run does not change this
    // run's output.
    const exchange::CsvWriteOptions options{chAddHead->isChecked(), chNumberToText->isChecked()};
    m_work->Start([path, group, options](db::ConnectionSet& set, const db::ExchangeHooks& hooks) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return db::ExchangeOutcome{
                db::ExchangeResult::Failed, kFileBusy, db::ExchangeMessage::Error, 0, {}};
        return db::UnloadCsvGoods(set, file, group, options, hooks);
    });
}

// Reads one snapshot of the counts. In load mode, the loaded and updated labels stay blank until
// their count is above zero.
void TfmGoodsLoadSettings::ShowProgress() {
    const db::ExchangeCounts counts = m_work->Counts();
    if (m_mode == kLoad) {
        lblReadCount->setText(QString::number(counts.lines));
        lblLoadCount->setText(counts.loaded ? QString::number(counts.loaded) : QString());
        lblUpdateCount->setText(counts.updated ? QString::number(counts.updated) : QString());
        // One step per line, starting again when full: it only shows that the work is alive.
        ProgressBar1->setValue(int(counts.lines % (ProgressBar1->maximum() + 1)));
    } else {
        lblUnloadCount->setText(QString::number(counts.unloaded));
        // With the range 0..100, the modulus is 101, so 1010 unloaded goods set the bar to 0 and
        // 250 set it to 48.
        ProgressBar1->setValue(int(counts.unloaded % (ProgressBar1->maximum() + 1)));
    }
}

void TfmGoodsLoadSettings::Finished() {
    // The timer stops first, and then one last ShowProgress makes the labels show the final
    // counts.
    m_progressTimer->stop();
    ShowProgress();
    const db::ExchangeOutcome& outcome = m_work->Outcome();
    // Done means success and Failed means error; any other result is treated as stopped.
    const Result result = outcome.result == db::ExchangeResult::Done     ? kSuccess
                          : outcome.result == db::ExchangeResult::Failed ? kError
                                                                         : kStopped;
    // Must run before the log line, which reads the text that FinishWith puts into lblResult.
    FinishWith(result);
    const db::ExchangeCounts& counts = outcome.counts;
    platform::LogEvent(
        m_mode == kLoad ? QString("Загрузка товаров из файла csv: %1; строк %2, загружено %3, обновлено %4")
                              .arg(lblResult->text())
                              .arg(counts.lines)
                              .arg(counts.loaded)
                              .arg(counts.updated)
                        : QString("Выгрузка товаров в файл csv: %1; выгружено %2")
                              .arg(lblResult->text())
                              .arg(counts.unloaded));
    // A message appears only when it is non-empty and its kind is Error or Warning; any other kind
    // shows nothing.
    if (outcome.kind == db::ExchangeMessage::Error && !outcome.message.isEmpty())
        platform::ShowError(outcome.message);
    else if (outcome.kind == db::ExchangeMessage::Warning && !outcome.message.isEmpty())
        platform::ShowWarning(outcome.message);
}

// Restores the idle state that MarkRunning changed. On success the bar is full; otherwise it is
// emptied.
void TfmGoodsLoadSettings::FinishWith(Result result) {
    btnClose->setText("ЗАКРЫТЬ");
    btnLoad->setEnabled(true);
    grbResult->setVisible(true);
    Label3->clear();
    if (result == kSuccess) {
        lblResult->setText("успешно");
        SetColour(lblResult, "green");
        ProgressBar1->setValue(ProgressBar1->maximum());
        return;
    }
    SetColour(lblResult, "red");
    ProgressBar1->setValue(0);
    if (m_mode == kUnload) {
        lblResult->setText(result == kStopped ? "остановлено пользователем" : "ошибка!");
        return;
    }
    lblResult->setText(result == kStopped ? "прервано пользователем" : "ошибка!");
    // After a stopped or failed load, the loaded and updated counters read 0, while the read-line
    // count keeps its last value.
    lblLoadCount->setText("0");
    lblUpdateCount->setText("0");
}

void ShowGoodsLoadSettings(const platform::FbConnectParams& params, TfmGoodsLoadSettings::Mode mode,
                           QWidget* parent) {
    // The window lives on the stack, so it is destroyed once the modal run returns.
    TfmGoodsLoadSettings window(params, mode, parent);
    platform::RunModal(window);
}

} // namespace orkal::admin
