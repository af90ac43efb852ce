#include "app/Registration_Mode.h"

#include "app/GoodsGrid.h"
#include "app/uLockedMessage.h"
#include "db/UpgradeSchema.h"
#include "db/uDataModule.h"
#include "platform/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <cmath>

namespace orkal::app {
namespace {

void SetColouredText(QLabel* label, const QString& text, const char* colour) {
    label->setText(text);
    label->setStyleSheet(QString("color: %1;").arg(colour));
}

double ScaleFactor(int size, int design) {
    return std::round(double(size) / design * 1000.0) / 1000.0;
}

void SetFontSize(QWidget* w, double size) {
    QFont f = w->font();
    f.setPointSize(std::max(1, int(size)));
    w->setFont(f);
}

} // namespace

TfmReg::TfmReg(SalesScreenEnvironment env, QWidget* parent) : QMainWindow(parent), m_env(std::move(env)) {
    if (!m_env.terminate)
        m_env.terminate = [] { QCoreApplication::quit(); };
    setObjectName("fmReg");
    setWindowTitle(kCaption);
    setMinimumSize(800, 600);
    m_view = BuildSalesScreen(*this);
    m_receipt = std::make_unique<ReceiptScreen>(m_view, this, [this] { return m_workplaceLocked; });

    // Initial state, before any login.
    m_view.lblVvod->clear();
    m_view.chLE->setChecked(false);
    m_view.btnPosDiscount->setEnabled(true);
    m_view.edContact->clear();
    SetOperationType(kIncome);

    connect(m_view.MWorkPlaceLock, &QAction::triggered, this, &TfmReg::LockWorkplace);
    connect(m_view.MAppClose, &QAction::triggered, this, &TfmReg::Shutdown);

    m_clock = new QTimer(this);
    m_clock->setObjectName("Timer1");
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TfmReg::UpdateClock);
    m_clock->start();
    UpdateClock();

    // The screen sees every key before its controls do.
    qApp->installEventFilter(this);
}

TfmReg::~TfmReg() {
    qApp->removeEventFilter(this);
    m_receipt.reset();
    if (m_lockBanner)
        delete m_lockBanner.data();
}

void TfmReg::UpdateClock() {
    m_view.lblClock->setText(QDateTime::currentDateTime().toString("dd.MM.yyyy   hh:mm:ss"));
}

void TfmReg::SetOperationType(int type) {
    m_receipt->Model().State().operationType = type;
    m_receipt->Model().ApplyGridLayout();
    m_view.lblOperationType->setText(OperationTypeName(type).toUpper());
    m_view.edFPD->setVisible(type == kIncomeReturn);
    m_view.lblFPD->setVisible(type == kIncomeReturn);
}

void TfmReg::SetTaxSystem(int code, bool usnWithVat) {
    const int taxSystem = TaxSystemFromOption(QString::number(code));
    m_receipt->Model().State().taxSystem = taxSystem;
    if (taxSystem)
        SetColouredText(m_view.lblTaxSystem, TaxSystemName(taxSystem, usnWithVat), "green");
    else
        SetColouredText(m_view.lblTaxSystem, kTaxSystemNone, "red");
}

void TfmReg::SetReceiptDiscountKind(const QString& kind) {
    m_receipt->Model().SetSide(0, kSlotReceiptDiscountKind, kind);
}

QString TfmReg::OwnEmail() const {
    return m_view.edOwnEmail->text();
}

void TfmReg::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_firstShowDone) {
        m_firstShowDone = true;
        FirstShow();
    }
}

void TfmReg::FirstShow() {
    m_failedRequestsLock = std::make_unique<QMutex>();
    LayoutSalesScreen();
    m_view.GoodsGrid->setFocus();

    StartSettings settings;
    if (m_env.dataModule)
        settings = ReadStartSettings(*m_env.dataModule, m_env.markTypeName);
    ApplyStartSettings(settings);
    if (m_env.dataModule)
        db::UpgradeSchema(*m_env.dataModule, {[](const QString& text) { platform::ShowError(text); }});

    m_receipt->ShowPaymentMethodSign(kFullPayment);
    m_documentKind = 3;
}

void TfmReg::ApplyStartSettings(const StartSettings& s) {
    m_onlineCheckTypes = s.onlineCheckTypes;
    m_offlineCheckTypes = s.offlineCheckTypes;
    m_view.StatusPanel2->setToolTip(s.markTypeHint);
    m_apiOptions = s.api;
    ShowPermissiveModeState();
    m_view.edOwnEmail->setText(s.email);
    SetTaxSystem(s.taxSystem, s.usnWithVat);
    SetOperationType(s.operationType);
    m_view.edFPD->clear();
    m_view.edFPD->setToolTip("Фискальный признак документа, \n\r по которому осуществляется возврат \r\n"
                             "( Обозначение в чеке - \"ФП\" )");
}

void TfmReg::ShowPermissiveModeState() {
    if (m_apiOptions.enabled)
        SetColouredText(m_view.StatusPanel2, "Разрешительный режим ВКЛ", "green");
    else
        SetColouredText(m_view.StatusPanel2, "Разрешительный режим ОТКЛ", "red");
}

void TfmReg::LayoutSalesScreen() {
    const double vertical = ScaleFactor(height(), 600);
    const double horizontal = ScaleFactor(width(), 800);
    m_view.topPanel->setFixedHeight(int(45 * vertical));
    m_view.bottomPanel->setFixedHeight(int(150 * vertical));
    m_view.rightPanel->setFixedWidth(int(220 * horizontal));
    SetFontSize(m_view.lblClock, 12 * vertical);
    for (QWidget* w : {m_view.lblKKTCaption, m_view.lblKKT, m_view.Label4, m_view.lblUser, m_view.Label9,
                       m_view.lblTaxSystem, m_view.lblPSR})
        SetFontSize(w, 11 * vertical);
    for (QWidget* w :
         {m_view.lblChekItogo, m_view.lblItogoCaption, m_view.lblDiscount, m_view.lblDiscountCaption})
        SetFontSize(w, 20 * vertical);
    SetFontSize(m_view.lblOperationType, 14 * vertical);
    SetFontSize(m_view.lblVvod, 20 * vertical);
    for (QPushButton* b : findChildren<QPushButton*>())
        SetFontSize(b, 11 * vertical);
    SetFontSize(m_view.GoodsGrid, 12 * vertical);
    m_view.GoodsGrid->verticalHeader()->setDefaultSectionSize(int(24 * vertical));
}

void TfmReg::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayoutSalesScreen();
}

void TfmReg::LockWorkplace() {
    m_workplaceLocked = true;
    m_view.lblVvod->clear();
    ApplyWorkplaceLock();
}

void TfmReg::UnlockWorkplace(const CurrentCashier& cashier) {
    m_workplaceLocked = false;
    SetCashier(cashier);
    ApplyWorkplaceLock();
}

void TfmReg::SetCashier(const CurrentCashier& cashier) {
    m_cashier = cashier;
    m_view.lblUser->setText(cashier.name);
    m_view.Label4->setText(cashier.post);
    m_view.lblINN->setText(cashier.inn);
    m_view.lblUser->setToolTip(cashier.inn.isEmpty() ? QString() : "ИНН  " + cashier.inn);
}

void TfmReg::ApplyWorkplaceLock() {
    const bool locked = m_workplaceLocked;
    if (locked) {
        m_receipt->CloseNumKeyboard();
        if (!m_lockBanner) {
            m_lockBanner = new TfmLockedMessage(this, window());
            m_lockBanner->show();
        }
    } else if (m_lockBanner) {
        m_lockBanner->close();
    }
    for (QWidget* w : m_view.LockedControls())
        w->setEnabled(!locked);
    if (!locked)
        m_view.btnPosDiscount->setEnabled(m_receipt->Model().ReceiptDiscountKind() == "N");
    for (QMenu* m : m_view.LockedMenus())
        m->menuAction()->setEnabled(!locked);
    m_view.MWorkPlaceLock->setEnabled(!locked);
}

void TfmReg::ApplyUserRights(int mode) {
    const bool connected = m_env.dataModule && m_env.dataModule->IsConnected();
    switch (mode) {
    case kServiceAccount: {
        for (QFrame* p : m_view.SalePanels())
            p->setEnabled(false);
        if (m_env.firebirdServiceExists()) {
            m_view.MDataBase->menuAction()->setVisible(true);
            for (QAction* a : m_view.MDataBase->actions())
                a->setEnabled(connected && a == m_view.MUsersDB);
        } else {
            m_view.MDataBase->menuAction()->setVisible(false);
            m_view.MPriceTagPrint->setVisible(false);
        }
        for (QMenu* m : {m_view.MReports, m_view.MService, m_view.MDocument, m_view.M_KKT})
            m->menuAction()->setEnabled(false);
        m_view.MReAuthor->setEnabled(false);
        m_view.MWorkPlaceLock->setEnabled(false);
        break;
    }
    case kCashier:
        m_view.MDataBase->menuAction()->setVisible(false);
        m_view.MOptions->setEnabled(false);
        m_view.MPriceTagPrint->setEnabled(false);
        break;
    case kAdministrator:
        m_view.MDataBase->menuAction()->setVisible(true);
        m_view.MOptions->setEnabled(true);
        m_view.MPriceTagPrint->setEnabled(true);
        break;
    default:
        break;
    }
    for (QPushButton* b : {m_view.btnBarcode, m_view.btnCode, m_view.btnFindName})
        b->setEnabled(true);
}

void TfmReg::Shutdown() {
    if (!platform::AskYesNo(kShutdownQuestion))
        return;
    m_env.beforeTerminate();
    m_env.terminate();
}

void TfmReg::closeEvent(QCloseEvent* event) {
    // The window never closes by itself: the close button asks the same as "Завершить работу".
    event->ignore();
    Shutdown();
}

void TfmReg::MoveCurrentRow(int delta) {
    TGoodsGrid* grid = m_view.GoodsGrid;
    const int rows = grid->rowCount();
    if (rows == 0)
        return;
    int row = grid->currentRow() + delta;
    if (row < 0)
        row = rows - 1;
    if (row >= rows)
        row = 0;
    grid->setCurrentCell(row, std::max(0, grid->currentColumn()));
}

bool TfmReg::HandleKey(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Pause:
        if (!m_workplaceLocked)
            LockWorkplace();
        return true;
    case Qt::Key_Delete:
        // The return document field edits its own text.
        if (key->modifiers() == Qt::NoModifier && !m_view.edFPD->hasFocus()) {
            m_view.lblVvod->clear();
            return true;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (m_workplaceLocked) {
            MoveCurrentRow(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        break;
    default:
        break;
    }
    // While locked no other key command reaches the screen.
    return m_workplaceLocked;
}

bool TfmReg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        return HandleKey(static_cast<QKeyEvent*>(event));
    return QMainWindow::eventFilter(watched, event);
}

} // namespace orkal::app
