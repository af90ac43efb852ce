/*
 * Runs the ATOL goods load and unload jobs behind a modal progress window. RunBehindProgress pairs
 * a TfmProcessMovement with an ExchangeWork. A 50 ms timer passes the window's stop request to the
 * work and copies the work's counts and status back to the window. The work's finished signal
 * closes the window. After the modal run returns, any work still running is stopped and awaited
 * before the parent is enabled again and the outcome is returned.
 */
#include "admin/uProcessMovement.h"

#include "admin/ExchangeWork.h"
#include "platform/AppPaths.h"
#include "platform/EventLog.h"
#include "platform/MessageBoxes.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orkal::admin {

TfmProcessMovement::TfmProcessMovement(int tag, const QString& caption, QWidget* parent)
    : QDialog(parent), m_tag(tag) {
    setObjectName("TfmProcessMovement");
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    Label1 = new QLabel;
    Label1->setObjectName("Label1");
    Label1->setMinimumWidth(420);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false); // it shows that the work is alive, not how far it is
    ProgressBar1->setValue(0);
    btnStop = new QPushButton("ОСТАНОВИТЬ");
    btnStop->setObjectName("btnStop");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(btnStop, 0, Qt::AlignHCenter);
    connect(btnStop, &QPushButton::clicked, this, [this] { AskStop(); });
}

// Once the work has ended it returns true without asking. Otherwise a yes sets both m_marked and
// m_stop; the timer in RunBehindProgress then passes m_stop on to the work.
bool TfmProcessMovement::AskStop() {
    if (m_ended)
        return true;
    const bool yes = platform::AskYesNo(m_tag == 1 ? "Вы желаете остановить загрузку базы товаров?     "
                                                   : "Вы желаете остановить выгрузку базы товаров?     ");
    m_marked = yes;
    if (yes)
        m_stop = true;
    return yes;
}

void TfmProcessMovement::Advance(qint64 lines, const QString& status) {
    // The range is 0..100, so the value is lines modulo 101 and wraps around. For example, 250
    // lines give 250 % 101 = 48.
    ProgressBar1->setValue(int(lines % (ProgressBar1->maximum() + 1)));
    Label1->setText(status);
}

void TfmProcessMovement::WorkEnded() {
    // The flag is set before done() so that any later close or stop click goes through without
    // asking.
    m_ended = true;
    done(QDialog::Accepted);
}

void TfmProcessMovement::closeEvent(QCloseEvent* event) {
    // A close goes through only if the work ended, a stop was already confirmed, or the user
    // confirms now. Otherwise the event is ignored and the window stays open.
    if (m_ended || m_marked || AskStop())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void TfmProcessMovement::reject() {
    // Escape takes this path and follows the same rule; a refused stop leaves the dialog open.
    if (m_ended || m_marked || AskStop())
        QDialog::reject();
}

namespace {

// Runs the job behind the progress window; the window's stop request ends it before the next line.
db::ExchangeOutcome RunBehindProgress(const platform::FbConnectParams& params, int tag,
                                      const QString& caption, QWidget* parent, ExchangeWork::Job job) {
    TfmProcessMovement window(tag, caption, parent);
    ExchangeWork work(params);
    work.confirmStop = nullptr; // the window has asked already
    QTimer timer;
    timer.setInterval(50);
    // A load shows the lines read. An unload shows the rows written and falls back to a count text
    // when the work gives no status.
    QObject::connect(&timer, &QTimer::timeout, &window, [&] {
        if (window.StopRequested())
            work.RequestStop();
        const db::ExchangeCounts counts = work.Counts();
        const QString status = work.Status();
        window.Advance(tag == 1 ? counts.lines : counts.unloaded,
                       status.isEmpty() && tag == 2 ? QString("Выгружено позиций: %1").arg(counts.unloaded)
                                                    : status);
    });
    // WorkEnded ends the modal run started below.
    QObject::connect(&work, &ExchangeWork::finished, &window, [&] { window.WorkEnded(); });
    // The parent stays disabled for the whole run, including any wait for a stopped job to finish.
    if (parent)
        parent->setEnabled(false);
    timer.start();
    work.Start(std::move(job));
    platform::RunModal(window);
    if (work.Running()) { // the window was closed after a confirmed stop: wait for the rollback
        work.RequestStop();
        QEventLoop loop;
        QObject::connect(&work, &ExchangeWork::finished, &loop, &QEventLoop::quit);
        // The second check skips the wait when the work finished before the connection was made.
        if (work.Running())
            loop.exec();
    }
    timer.stop();
    if (parent)
        parent->setEnabled(true);
    return work.Outcome();
}

} // namespace

void LoadAtolGoodsFile(const platform::FbConnectParams& params, QWidget* parent) {
    const QString path =
        platform::GetOpenFileName("Загрузить базу товаров из файла...", platform::ProgramFolder(),
                                  "текстовые файлы (*.txt);;все файлы (*)");
    if (path.isEmpty())
        return;
    // The file is opened once here so that an unreadable file is reported before any window or job
    // starts. The job opens the file again on its own.
    if (QFile probe(path); !probe.open(QIODevice::ReadOnly)) {
        platform::ShowError(probe.errorString());
        return;
    }
    const db::ExchangeOutcome outcome = RunBehindProgress(
        params, 1, "Загрузка базы товаров.", parent,
        [path](db::ConnectionSet& set, const db::ExchangeHooks& hooks) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return db::ExchangeOutcome{
                    db::ExchangeResult::Failed, file.errorString(), db::ExchangeMessage::Error, 0, {}};
            return db::LoadAtolGoods(set, file, hooks);
        });
    // Any result other than Done or Failed is logged as stopped.
    platform::LogEvent(QString("Загрузка товаров из файла АТОЛ: %1; строк %2, загружено %3")
                           .arg(outcome.result == db::ExchangeResult::Done     ? "успешно"
                                : outcome.result == db::ExchangeResult::Failed ? "ошибка"
                                                                               : "остановлено")
                           .arg(outcome.counts.lines)
                           .arg(outcome.counts.loaded));
    // An outcome without a message, such as a plain stop, shows nothing.
    if (outcome.message.isEmpty())
        return;
    if (outcome.kind == db::ExchangeMessage::Information)
        platform::ShowInformation(outcome.message);
    else
        platform::ShowError(outcome.message);
}

void UnloadAtolGoodsFile(const platform::FbConnectParams& params, QWidget* parent) {
    try {
        db::ConnectionSet set;
        set.SetParams(params);
        // An empty catalogue or a failed connection is reported before the user is asked for a
        // path. This connection serves only the check; the job uses its own connection built from
        // params.
        const bool any = db::AtolUnloadHasRows(set);
        set.database.Disconnect();
        if (!any) {
            platform::ShowError("База товаров пуста      ");
            return;
        }
    } catch (const platform::DbError&) {
        platform::ShowError("Нет соединения с БД      ");
        return;
    }
    QString path = platform::GetSaveFileName("Сохранить базу товаров в файл...", platform::ProgramFolder(),
                                             "текстовые файлы (*.txt);;все файлы (*)");
    if (path.isEmpty())
        return;
    // Only the last path section is checked. "/data/goods" becomes "/data/goods.txt", "/a.b/goods"
    // also gets ".txt", and "/data/goods.csv" is left as it is.
    if (path.section('/', -1).indexOf('.') < 0)
        path += ".txt";
    const db::ExchangeOutcome outcome = RunBehindProgress(
        params, 2, "Идёт выгрузка базы товаров в файл. Ждите...", parent,
        [path](db::ConnectionSet& set, const db::ExchangeHooks& hooks) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return db::ExchangeOutcome{
                    db::ExchangeResult::Failed, file.errorString(), db::ExchangeMessage::Error, 0, {}};
            return db::UnloadAtolGoods(set, file, hooks);
        });
    // A stopped unload shows no message.
    if (outcome.result == db::ExchangeResult::Done)
        platform::ShowInformation(
            QStringLiteral("Выгрузка базы товаров завершена.     \r\nВыгружено %1 позиций.     ")
                .arg(outcome.counts.unloaded));
    else if (outcome.result == db::ExchangeResult::Failed)
        platform::ShowError(outcome.message);
}

} // namespace orkal::admin
