/*
 * Builds and drives the sales screen's main window. It lays out the view, creates one helper
 * object per area and wires them together with lambdas that call back into the window or into the
 * shared SaleCore. The window listens to the core's state and redraws the matching part of the
 * screen when a field changes. An application-wide event filter passes every key pressed in this
 * window through Enter handling, the scanner buffer and the key-command table before any control
 * sees it. Start-up work waits for the first show, and closing always goes through a confirmation.
 */
#include "app/Registration_Mode.h"

#include "admin/CashierLogin.h"
#include "admin/uCountries.h"
#include "admin/uDeclareNumber.h"
#include "admin/uQueryTaxRate.h"
#include "admin/uReAuthor.h"
#include "admin/uRecipeInfo.h"
#include "app/GoodsGrid.h"
#include "app/SalesScreenAdding.h"
#include "app/SalesScreenCheckout.h"
#include "app/SalesScreenCommands.h"
#include "app/SalesScreenDatabaseMenu.h"
#include "app/SalesScreenMarking.h"
#include "app/SalesScreenPermissive.h"
#include "app/SalesScreenRegister.h"
#include "app/SalesScreenScale.h"
#include "app/SalesScreenSettingsMenu.h"
#include "app/uLockedMessage.h"
#include "db/GoodsNameIndex.h"
#include "db/UpgradeSchema.h"
#include "db/uDataModule.h"
#include "platform/EventLog.h"
#include "platform/KeyboardLayout.h"
#include "platform/MessageBoxes.h"
#include "register/uFindCheck.h"
#include "sale/EntryLine.h"
#include "sale/RegisterMenuRules.h"
#include "sale/SalesScreenKeys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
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
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace orkal::app {

using namespace orkal::sale;
namespace {

// The colour is set by a style sheet on the label itself, which replaces any style sheet set on
// that label before.
void SetColouredText(QLabel* label, const QString& text, const char* colour) {
    label->setText(text);
    label->setStyleSheet(QString("color: %1;").arg(colour));
}

// The ratio is rounded to three decimals: a height of 768 over the design 600 gives 1.28, and a
// width of 900 over 800 gives 1.125.
double ScaleFactor(int size, int design) {
    return std::round(double(size) / design * 1000.0) / 1000.0;
}

// Truncates to whole points, at least 1: 12 × 1.28 = 15.36 gives 15.
void SetFontSize(QWidget* w, double size) {
    QFont f = w->font();
    f.setPointSize(std::max(1, int(size)));
    w->setFont(f);
}

} // namespace

// The order of construction matters. The view and the receipt screen must exist before the Show
// calls read them. ApplyWorkplaceLock is first called before the checkout helper exists, which is
// why it tests m_checkout.
TfmReg::TfmReg(SalesScreenEnvironment env, sale::SaleCore& core, QWidget* parent)
    : QMainWindow(parent), m_env(std::move(env)), m_core(core),
      m_recipePrompt(std::make_unique<admin::RecipePrompt>()) {
    // If no terminate action is given, Shutdown quits the Qt event loop.
    if (!m_env.terminate)
        m_env.terminate = [] { QCoreApplication::quit(); };
    setObjectName("fmReg");
    setWindowTitle(kCaption);
    setMinimumSize(800, 600);
    m_view = BuildSalesScreen(*this);
    m_receipt = std::make_unique<ReceiptScreen>(m_view, this, m_core.receipt, m_core.state);

    // Initial state, before any login.
    m_view.lblVvod->clear();
    m_view.chLE->setChecked(false);
    m_view.btnPosDiscount->setEnabled(true);
    m_view.edContact->clear();
    m_core.state.AddListener(this);
    ShowCashier();
    ShowOperationType();
    ShowPaymentMethodSign();
    ShowTaxSystem();
    ShowPermissiveModeState();
    ApplyWorkplaceLock();

    connect(m_view.MWorkPlaceLock, &QAction::triggered, this, &TfmReg::LockWorkplace);
    connect(m_view.MReAuthor, &QAction::triggered, this, &TfmReg::ChangeCashier);
    connect(m_view.MAppClose, &QAction::triggered, this, &TfmReg::Shutdown);
    connect(m_view.M_KKT, &QMenu::aboutToShow, this, &TfmReg::ApplyRegisterMenuRule);
    SalesScreenRegister::Environment registerEnv;
    registerEnv.dataModule = m_env.dataModule;
    registerEnv.core = m_env.registerCore;
    registerEnv.driverServiceExists = m_env.driverServiceExists;
    registerEnv.driverServiceRunning = m_env.driverServiceRunning;
    registerEnv.programFolder = m_env.programFolder;
    // After the register helper restores its menus, the current cashier's rights and the lock
    // state are applied to them again.
    registerEnv.menusRestored = [this] {
        ApplyUserRights(m_core.state.Cashier().accessMode);
        ApplyWorkplaceLock();
    };
    m_register = new SalesScreenRegister(m_view, m_core.state, *this, registerEnv);
    SalesScreenAdding::Environment addingEnv;
    addingEnv.dataModule = m_env.dataModule;
    addingEnv.nameIndex = m_env.nameIndex;
    addingEnv.restoreMarkingStatus = [this] { ShowPermissiveModeState(); };
    addingEnv.askVatRate = [this] { return admin::AskVatRate(this); };
    addingEnv.askRecipe = [this] { return m_recipePrompt->Ask(this); };
    m_adding = new SalesScreenAdding(m_view, m_core, addingEnv, this);
    m_permissive = new SalesScreenPermissive(
        m_core, m_view.StatusPanel2, [this] { ShowPermissiveModeState(); }, this);
    SalesScreenMarking::Environment markingEnv;
    // The lambdas read m_permissive, m_register and m_checkout when they are called, not when they
    // are made. So blockSettling needs m_checkout, which is created further down, to exist by
    // then.
    markingEnv.checkOnline = [this](const db::CatalogueRecord& good, sale::ScannedUnit& unit,
                                    sale::ScanSource source) {
        return m_permissive->Check(good, unit, source);
    };
    markingEnv.registerCore = m_env.registerCore;
    markingEnv.logOption = [this] { return m_register->LogOption(); };
    markingEnv.restoreMarkingStatus = [this] { ShowPermissiveModeState(); };
    markingEnv.blockSettling = [this] { m_checkout->BlockSettling(); };
    m_marking = new SalesScreenMarking(m_core, markingEnv, this);
    // The adding helper is given the marking helper's entry, so the marking helper must be created
    // first.
    m_adding->SetMarkedGoodEntry(&m_marking->Entry());
    m_scale = new SalesScreenScale(
        m_view, m_core,
        [this](const QString& name) {
            return m_env.dataModule ? m_env.dataModule->GetOption(name) : QString();
        },
        this);
    m_commands = new SalesScreenCommands(m_view, this, m_core, *m_receipt, [this] {
        return m_env.dataModule && m_env.dataModule->IsConnected();
    });
    SalesScreenCommands::Hooks& hooks = m_commands->GetHooks();
    // Each hook makes the given row the receipt's current row before it hands over to naming or to
    // the dialog.
    hooks.nameFreePosition = [this](int row) {
        m_core.receipt.SetCurrentRow(row);
        m_adding->NameFreePricePosition();
    };
    // Choosing a country needs the database connection parameters, so without a data module the
    // hook does nothing.
    hooks.pickCountry = [this](int row) {
        if (!m_env.dataModule)
            return;
        m_core.receipt.SetCurrentRow(row);
        admin::ChooseCountryForReceipt(m_env.dataModule->Settings().ConnectParams(), m_core.receipt, this);
    };
    hooks.enterDeclaration = [this](int row) {
        m_core.receipt.SetCurrentRow(row);
        admin::AskDeclarationNumber(m_core.receipt, this);
    };
    SalesScreenCheckout::Environment checkoutEnv;
    checkoutEnv.dataModule = m_env.dataModule;
    checkoutEnv.print = [this](const kkt::FiscalReceiptHeader& header, const kkt::FiscalPositions& positions,
                               const kkt::FiscalPayment& payment) {
        return m_register->PrintReceipt(header, positions, payment);
    };
    checkoutEnv.registerConnected = [this] { return m_register->Connected(); };
    checkoutEnv.markedUnits = [this] { return kkt::FiscalMarkedUnits(m_core.markedUnits); };
    checkoutEnv.pendingReceiptsFolder = m_env.pendingReceiptsFolder;
    checkoutEnv.reportProject = m_env.reportProject;
    m_checkout = new SalesScreenCheckout(m_view, *this, m_core, *m_receipt, checkoutEnv);
    BindDatabaseMenu(m_view, m_env.dataModule, m_env.nameIndex, this);
    BindSettingsMenu(m_view, m_env.dataModule, m_core, m_scale->Link(), this);
    // The check search opens only with a connected database. The dialog lives on the stack for one
    // modal run, and it reads the operation type through a lambda whenever it asks for it.
    connect(m_view.MFindCheck, &QAction::triggered, this, [this] {
        if (!m_env.dataModule || !m_env.dataModule->IsConnected())
            return;
        kkt::FindCheckContext context;
        context.params = m_env.dataModule->Settings().ConnectParams();
        context.main = &m_env.dataModule->Main();
        context.operationType = [this] { return m_core.state.OperationType(); };
        context.reportProject = m_env.reportProject;
        kkt::TfmFindCheck window(std::move(context), this);
        platform::RunModal(window);
    });

    // Timer1 redraws the clock every second. It is also called once directly so the label is
    // filled before the first tick.
    m_clock = new QTimer(this);
    m_clock->setObjectName("Timer1");
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TfmReg::UpdateClock);
    m_clock->start();
    UpdateClock();

    // Timer2 is single-shot and precise. Each typed character restarts it, and it fires only after
    // a gap of kGapMs with no new character, when KeyPause decides what the burst was.
    m_keyTimer = new QTimer(this);
    m_keyTimer->setObjectName("Timer2");
    m_keyTimer->setSingleShot(true);
    m_keyTimer->setTimerType(Qt::PreciseTimer);
    m_keyTimer->setInterval(int(sale::ScannerInput::kGapMs));
    connect(m_keyTimer, &QTimer::timeout, this, &TfmReg::KeyPause);

    // The screen sees every key before its controls do.
    qApp->installEventFilter(this);
}

// The filter and the state listener are removed first, so no key and no state change reach a
// window being destroyed. The receipt screen is released before the other members. The lock banner
// is deleted only if it still exists.
TfmReg::~TfmReg() {
    qApp->removeEventFilter(this);
    m_core.state.RemoveListener(this);
    m_receipt.reset();
    if (m_lockBanner)
        delete m_lockBanner.data();
}

void TfmReg::UpdateClock() {
    m_view.lblClock->setText(QDateTime::currentDateTime().toString("dd.MM.yyyy   hh:mm:ss"));
}

// Each field redraws only its own part of the screen. A cashier change also applies the rights of
// the new cashier's access mode. Document kind and own e-mail change nothing on screen.
void TfmReg::SalesScreenStateChanged(sale::StateField field) {
    switch (field) {
    case sale::StateField::Cashier:
        ShowCashier();
        ApplyUserRights(m_core.state.Cashier().accessMode);
        break;
    case sale::StateField::WorkplaceLock:
        ApplyWorkplaceLock();
        break;
    case sale::StateField::OperationType:
        ShowOperationType();
        break;
    case sale::StateField::PaymentMethodSign:
        ShowPaymentMethodSign();
        break;
    case sale::StateField::TaxSystem:
        ShowTaxSystem();
        break;
    case sale::StateField::PermissiveMode: {
        ShowPermissiveModeState();
        // Which mode the till sells in goes to the day's log, at the start and at every change.
        const QString types = m_view.StatusPanel2->toolTip().simplified();
        platform::LogEvent("Строка состояния: " + m_view.StatusPanel2->text() +
                           (types.isEmpty() ? QString() : " (" + types + ")"));
        break;
    }
    case sale::StateField::DocumentKind:
    case sale::StateField::OwnEmail:
        break; // not shown
    }
}

void TfmReg::ShowCashier() {
    const sale::CurrentCashier& cashier = m_core.state.Cashier();
    m_view.lblUser->setText(cashier.name);
    m_view.Label4->setText(cashier.post);
    m_view.lblINN->setText(cashier.inn);
    // Without an INN the tooltip is empty instead of a bare prefix.
    m_view.lblUser->setToolTip(cashier.inn.isEmpty() ? QString() : "ИНН  " + cashier.inn);
}

// The field for the return document's fiscal sign and its label are visible only for
// kIncomeReturn.
void TfmReg::ShowOperationType() {
    const int type = m_core.state.OperationType();
    m_view.lblOperationType->setText(sale::OperationTypeName(type).toUpper());
    m_view.edFPD->setVisible(type == sale::kIncomeReturn);
    m_view.lblFPD->setVisible(type == sale::kIncomeReturn);
}

// Signs 1 to 4 pick rows in table order; any other value leaves the menu and the label unchanged.
// The blockers live until the function returns, so checking and unchecking the items raises no
// signals. The chosen item is set checked only for kFullPayment, while the other three are always
// unchecked. The label takes the chosen caption and hint and is hidden for full payment.
void TfmReg::ShowPaymentMethodSign() {
    struct Row {
        QAction* item;
        const char* caption;
        const char* hint;
    };
    const Row rows[] = {
        {m_view.M_PrePayFull, "ПРЕДОПЛАТА 100%", "Признак способа расчета\r\n''ПРЕДОПЛАТА 100%''"},
        {m_view.M_PrePayPart, "ПРЕДОПЛАТА", "Признак способа расчета\r\n''ПРЕДОПЛАТА (частичная)''"},
        {m_view.M_Advance, "АВАНС", "Признак способа расчета\r\n''АВАНС''"},
        {m_view.M_FullPay, "Полный расчет", ""},
    };
    const int sign = m_core.state.PaymentMethodSign();
    if (sign < 1 || sign > 4)
        return;
    // The marks change without running the items' own handlers.
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    for (const Row& r : rows)
        quiet.push_back(std::make_unique<QSignalBlocker>(r.item));
    const Row& chosen = rows[sign - 1];
    for (const Row& r : rows)
        if (&r != &chosen)
            r.item->setChecked(false);
    if (sign == sale::kFullPayment)
        chosen.item->setChecked(true);
    m_view.lblPSR->setText(chosen.caption);
    m_view.lblPSR->setToolTip(platform::DisplayText(chosen.hint));
    m_view.lblPSR->setVisible(sign != sale::kFullPayment);
}

// Green when TaxSystem() is nonzero, red when it is 0.
void TfmReg::ShowTaxSystem() {
    SetColouredText(m_view.lblTaxSystem, m_core.state.TaxSystemCaption(),
                    m_core.state.TaxSystem() ? "green" : "red");
}

// The tooltip lists the chosen mark types, one per line, after a leading line break, with names
// from m_env.markTypeName. With no chosen types the tooltip is empty.
void TfmReg::ShowPermissiveModeState() {
    const bool enabled = m_core.state.ApiOptions().enabled;
    SetColouredText(m_view.StatusPanel2, enabled ? "Разрешительный режим ВКЛ" : "Разрешительный режим ОТКЛ",
                    enabled ? "green" : "red");
    QStringList names;
    for (int code : m_core.state.ChosenMarkTypes())
        names << m_env.markTypeName(code);
    m_view.StatusPanel2->setToolTip(names.isEmpty() ? QString() : "\n" + names.join("\n"));
}

// Start-up work runs only once, on the first show, so the first layout uses the shown window's
// size.
void TfmReg::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_firstShowDone) {
        m_firstShowDone = true;
        FirstShow();
    }
}

// The window is laid out and focused first, then the register is connected, and then the start
// settings are read and applied. Without a data module, default StartSettings are applied and the
// schema upgrade is skipped. The payment sign and the document kind are set at the very end, after
// the helpers have started.
void TfmReg::FirstShow() {
    LayoutSalesScreen();
    m_view.GoodsGrid->setFocus();
    m_register->ConnectAtFirstShow();

    StartSettings settings;
    if (m_env.dataModule)
        settings = ReadStartSettings(*m_env.dataModule);
    ApplyStartSettings(settings);
    if (m_env.dataModule)
        db::UpgradeSchema(*m_env.dataModule, {[](const QString& text) { platform::ShowError(text); }});
    // After the upgrade: the host list's tables may be new.
    m_permissive->Start(m_env.dataModule);
    if (m_env.nameIndex)
        m_env.nameIndex->Start();
    m_checkout->RecordPendingReceipts();

    m_core.state.SetPaymentMethodSign(sale::kFullPayment);
    m_core.state.SetDocumentKind(3);
}

// Writes the settings into the shared state in this order and empties the return field. The
// tooltip explains that field.
void TfmReg::ApplyStartSettings(const StartSettings& s) {
    m_core.state.SetPermissiveMode(s.api, s.markTypes);
    m_core.state.SetOwnEmail(s.email);
    m_core.state.SetTaxSystem(s.receipt.taxSystem, s.receipt.usnWithVat);
    m_core.state.SetOperationType(s.receipt.operationType);
    m_view.edFPD->clear();
    m_view.edFPD->setToolTip("Фискальный признак документа, \n\r по которому осуществляется возврат \r\n"
                             "( Обозначение в чеке - \"ФП\" )");
}

// Sizes scale from an 800×600 design. At 1024×768 both factors are 1.28, so the top panel is
// int(45 × 1.28) = 57 pixels high and the right panel int(220 × 1.28) = 281 wide. Every push
// button in the window gets the same scaled 11-point font.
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

// The layout follows every resize and scales from the window's current size.
void TfmReg::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayoutSalesScreen();
}

// The entry text is cleared before locking. The screen shows the lock when the state reports it,
// through SalesScreenStateChanged and ApplyWorkplaceLock.
void TfmReg::LockWorkplace() {
    m_view.lblVvod->clear();
    m_core.state.SetWorkplaceLocked(true);
}

// Locking closes the on-screen numeric keyboard and opens a lock banner; a second lock reuses the
// banner, and unlocking closes it. Unbuilt buttons stay disabled in both states. The settle button
// stays disabled while checkout blocks settling, even if the loop above enabled it. When unlocked,
// the position-discount button is enabled only for the receipt discount kind "N". The lock menu
// item is disabled while locked.
void TfmReg::ApplyWorkplaceLock() {
    const bool locked = m_core.state.IsWorkplaceLocked();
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
    for (QPushButton* b : m_view.UnbuiltButtons())
        b->setEnabled(false);
    if (m_checkout && m_checkout->SettlingBlocked())
        m_view.btnCloseCheck->setEnabled(false);
    if (!locked)
        m_view.btnPosDiscount->setEnabled(m_core.receipt.ReceiptDiscountKind() == "N");
    for (QMenu* m : m_view.LockedMenus())
        m->menuAction()->setEnabled(!locked);
    m_view.MWorkPlaceLock->setEnabled(!locked);
}

// Needs a data module. The re-author dialog runs modally on the shared state, and a new cashier
// reaches the screen through the state's Cashier change.
void TfmReg::ChangeCashier() {
    if (!m_env.dataModule)
        return;
    admin::TfmReAuthor dialog(m_env.dataModule->Main(), m_core.state, this);
    platform::RunModal(dialog);
}

// sale::UserRightsChanges decides which controls to show, hide, enable or disable. It works from
// the access mode, the connection state and m_env.firebirdServiceExists(). This method only maps
// each RightsControl to its widget, action or menu and applies the changes in list order.
// OtherDataBaseItems covers every action of the database menu except the users item.
void TfmReg::ApplyUserRights(int mode) {
    const bool connected = m_env.dataModule && m_env.dataModule->IsConnected();
    for (const sale::RightsChange& change :
         sale::UserRightsChanges(mode, connected, m_env.firebirdServiceExists())) {
        const bool visible = change.property == sale::RightsProperty::Visible;
        auto apply = [&](auto* target) {
            if (visible)
                target->setVisible(change.on);
            else
                target->setEnabled(change.on);
        };
        using C = sale::RightsControl;
        switch (change.control) {
        case C::Panel2:
            apply(m_view.Panel2);
            break;
        case C::Panel21:
            apply(m_view.Panel21);
            break;
        case C::Panel10:
            apply(m_view.Panel10);
            break;
        case C::Panel33:
            apply(m_view.Panel33);
            break;
        case C::MDataBase:
            apply(m_view.MDataBase->menuAction());
            break;
        case C::MUsersDB:
            apply(m_view.MUsersDB);
            break;
        case C::OtherDataBaseItems:
            for (QAction* a : m_view.MDataBase->actions())
                if (a != m_view.MUsersDB)
                    apply(a);
            break;
        case C::MPriceTagPrint:
            apply(m_view.MPriceTagPrint);
            break;
        case C::MOptions:
            apply(m_view.MOptions);
            break;
        case C::MReports:
            apply(m_view.MReports->menuAction());
            break;
        case C::MService:
            apply(m_view.MService->menuAction());
            break;
        case C::MDocument:
            apply(m_view.MDocument->menuAction());
            break;
        case C::M_KKT:
            apply(m_view.M_KKT->menuAction());
            break;
        case C::MReAuthor:
            apply(m_view.MReAuthor);
            break;
        case C::MWorkPlaceLock:
            apply(m_view.MWorkPlaceLock);
            break;
        case C::btnBarcode:
            apply(m_view.btnBarcode);
            break;
        case C::btnCode:
            apply(m_view.btnCode);
            break;
        case C::btnFindName:
            apply(m_view.btnFindName);
            break;
        }
    }
}

// Runs each time the register menu is about to open. Its items then reflect whether the receipt
// has positions and whether the register is connected at that moment.
void TfmReg::ApplyRegisterMenuRule() {
    const sale::RegisterMenuItems items =
        sale::RegisterMenuRule(m_core.receipt.HasPositions(), m_register->Connected());
    m_view.M_KKT_ON->setEnabled(items.connectEnabled);
    m_view.X1->setVisible(items.xReportVisible);
    m_view.X1->setEnabled(items.xReportEnabled);
    m_view.M_OpenSession->setEnabled(items.openShiftEnabled);
    m_view.Z1->setEnabled(items.closeShiftEnabled);
    m_view.MIncome->setVisible(items.incomeVisible);
    m_view.MIncome->setEnabled(items.incomeEnabled);
}

// A "no" answer leaves everything running; a "yes" runs beforeTerminate and then terminate.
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

// Moves the cursor by delta and wraps around: -1 on the first row goes to the last, and +1 on the
// last goes to the first. With no current row (-1), +1 lands on row 0 and -1 on the last row. The
// column is kept, or 0 if there is none. The grid's currentChanged then passes the row to the
// receipt.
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

namespace {

// Controls that edit their own text: a character typed there is theirs too.
bool EditsText(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

} // namespace

// Every character typed outside the return field goes into the scanner buffers and restarts
// Timer2; true when one was taken.
bool TfmReg::TakeTypedCharacter(QKeyEvent* key) {
    // The application filter can see the same key press again while it travels up to parent
    // widgets; the same event pointer is taken only once. eventFilter clears m_lastTypedEvent on
    // each key release or shortcut override.
    if (key == m_lastTypedEvent)
        return true;
    const QString text = key->text();
    // Only one printable character without Ctrl, Alt or Meta is taken, so Shift is allowed. The
    // return field edFPD keeps its characters to itself.
    if (text.size() != 1 || !text[0].isPrint() || focusWidget() == m_view.edFPD ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    m_lastTypedEvent = key;
    // The layout is asked for once a burst: nobody switches it inside a scan, and each ask is a
    // round trip to the display server on the scanner's path.
    if (!m_scanner.Collecting())
        m_burstLayout = platform::CurrentKeyboardLayout();
    m_scanner.Typed(text[0], m_burstLayout, m_env.keyClockMs());
    m_keyTimer->start(int(sale::ScannerInput::kGapMs));
    ShowScannerBuffers();
    return true;
}

void TfmReg::KeyPause() {
    // Idle gets the entry line's current text. When the pause ends a burst, it returns the new
    // entry text. If characters are still collecting, the timer restarts for what is left of the
    // gap, kGapMs minus the time since the last character, kept within 1..kGapMs.
    if (auto entry = m_scanner.Idle(m_env.keyClockMs(), m_view.lblVvod->text())) {
        m_view.lblVvod->setText(*entry);
        ShowScannerBuffers();
    } else if (m_scanner.Collecting()) {
        // The timer came early by the clock of the screen: wait for the rest of the pause.
        m_keyTimer->start(int(std::clamp<std::int64_t>(sale::ScannerInput::kGapMs -
                                                           (m_env.keyClockMs() - m_scanner.LastTypedMs()),
                                                       1, sale::ScannerInput::kGapMs)));
    }
}

// Both buffer labels are redrawn from the scanner after each change.
void TfmReg::ShowScannerBuffers() {
    m_view.lblVvodBegin->setText(m_scanner.TypedText());
    m_view.lblVvodBeginEng->setText(m_scanner.LatinText());
}

// A locked workplace takes a scan only as a cashier's card; an open one hands it on.
void TfmReg::Scanned(const QString& code) {
    if (m_core.state.IsWorkplaceLocked()) {
        m_view.lblVvod->clear();
        if (m_env.dataModule)
            admin::CardLoginOnSalesScreen(m_core.state, m_env.dataModule->Main(), code, true);
        return;
    }
    // A scan handler in the environment, when set, takes the place of the adding helper.
    if (m_env.scanned)
        m_env.scanned(code);
    else
        m_adding->AddScanned(code);
}

// Enter ends a scan while characters are still coming; otherwise it never clicks a button.
bool TfmReg::HandleEnter(QKeyEvent* key) {
    // Only Return or keypad Enter with no modifier other than the keypad flag. Any other
    // combination goes on to the key table.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (auto scan = m_scanner.Enter(m_env.keyClockMs())) {
        m_keyTimer->stop();
        ShowScannerBuffers();
        Scanned(*scan);
        return true;
    }
    // Without a scan to end, Enter is consumed when a button has focus and passed on elsewhere.
    return qobject_cast<QAbstractButton*>(focusWidget()) != nullptr;
}

// Enter is tested first, so an Enter that ends a scan never reaches the key table. Every printable
// character goes into the scanner buffer, even when the table then runs a command for its key.
bool TfmReg::HandleKey(QKeyEvent* key) {
    if (HandleEnter(key))
        return true;
    // Whether characters were already coming before this one.
    const bool collecting = m_scanner.Collecting();
    const bool typed = TakeTypedCharacter(key);
    // The focus inside this window: keys of the on-screen numeric keyboard come while it is active.
    const sale::KeyContext context = m_commands->KeyContextNow(focusWidget() == m_view.edFPD, collecting);
    const sale::KeyCommand command = sale::SalesScreenKeyCommand(key->key(), key->modifiers(), context);
    // Commands handled here act on the window itself. Any other command goes to the commands
    // helper, whose result decides whether the key is consumed.
    switch (command) {
    case sale::KeyCommand::PassOn:
        // A typed character belongs to the entry line, unless a text field edits it as well.
        return typed && !EditsText(focusWidget());
    case sale::KeyCommand::Swallow:
        return true;
    case sale::KeyCommand::LockWorkplace:
        LockWorkplace();
        return true;
    case sale::KeyCommand::ClearEntryLine:
        m_view.lblVvod->clear();
        return true;
    case sale::KeyCommand::RemoveLastEntryCharacter:
        m_view.lblVvod->setText(sale::RemoveLastEntryCharacter(m_view.lblVvod->text()));
        return true;
    case sale::KeyCommand::PreviousRow:
        MoveCurrentRow(-1);
        return true;
    case sale::KeyCommand::NextRow:
        MoveCurrentRow(1);
        return true;
    default:
        return m_commands->Run(command);
    }
}

// Only key presses to widgets of this window, apart from the menu bar, go to HandleKey. Presses to
// another top-level window, such as a dialog, go on to that window. When HandleKey returns true,
// the event is consumed before the control gets it.
bool TfmReg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::ShortcutOverride)
        m_lastTypedEvent = nullptr; // a new key
    // The menu bar walks its menus with the arrows while the cashier is in it.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && !qobject_cast<QMenuBar*>(watched) &&
        static_cast<QWidget*>(watched)->window() == this)
        return HandleKey(static_cast<QKeyEvent*>(event));
    return QMainWindow::eventFilter(watched, event);
}

} // namespace orkal::app
