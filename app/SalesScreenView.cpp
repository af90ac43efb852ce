/*
 * Builds the whole sales screen in code and returns a SalesScreenView holding a pointer to each
 * widget, menu and action the rest of the program binds. BuildSalesScreen calls the helpers in a
 * fixed order: the main menus, the top panel, the centre grid beside the right column, the bottom
 * panel, then the popup menus and the status line. The popup step must come after the panels,
 * because it changes the context-menu policy of labels and the grid those panels create. The small
 * helpers let a control be created, given its object name and stored in the view in a single
 * expression.
 */
#include "app/SalesScreenView.h"

#include "app/GoodsGrid.h"
#include "sale/OperationCodes.h"
#include "sale/SalesScreenCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QVBoxLayout>

namespace orkal::app {
namespace {

// Sets the Qt object name and returns the same pointer typed as before, so calls can nest inside
// an assignment.
template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// The label has no parent by default. It gets one when a layout installed on a widget adds it.
QLabel* Label(const char* name, const QString& text, QWidget* parent = nullptr) {
    return Named(new QLabel(text, parent), name);
}

// Qt::TabFocus lets a button take focus by Tab but not by a click, so clicking it leaves keyboard
// focus where it was. With no hint given, the tooltip is empty.
QPushButton* Button(const char* name, const QString& text, const QString& hint = {}) {
    auto* b = Named(new QPushButton(text), name);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QFrame* Panel(const char* name) {
    auto* f = Named(new QFrame, name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

// The menu owns the action it creates. The object name is set on the action itself, since
// addAction returns it.
QAction* Item(QMenu* menu, const char* name, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    return a;
}

// Parented to the bar, so the bar deletes it with itself.
QMenu* TopMenu(QMenuBar* bar, const char* name, const QString& text) {
    QMenu* m = Named(new QMenu(text, bar), name);
    bar->addMenu(m);
    return m;
}

// Puts the action straight on the bar, so one click triggers it without opening a drop-down.
QAction* TopItem(QMenuBar* bar, const char* name, const QString& text) {
    QAction* a = bar->addAction(text);
    a->setObjectName(name);
    return a;
}

// Fills every menu of the main bar. The submenus for operation type and payment sign are named but
// not kept in the view; their actions are reached through operationItems and the M_ sign members.
void BuildMenus(QMainWindow& window, SalesScreenView& v) {
    QMenuBar* bar = window.menuBar();
    bar->setObjectName("MainMenu1");

    v.MDocument = TopMenu(bar, "MDocument", "Документ");
    v.MCashCheck = Item(v.MDocument, "MCashCheck", "Кассовый чек");
    v.MCashCheck->setCheckable(true);
    // The document-kind item is checkable and starts ticked.
    v.MCashCheck->setChecked(true);
    QMenu* operation = v.MDocument->addMenu("Изменить тип операции");
    operation->setObjectName("MOperationType");
    const char* operationNames[] = {"MPrihod", "MPrihodBack", "MRashod", "MRashodBack"};
    const char* operationTexts[] = {"Приход", "Возврат прихода", "Расход", "Возврат расхода"};
    // operationItems gets the four actions in register order, so index i is operation type i+1.
    // For example, index 2 is "Расход", type kExpense = 3.
    for (int i = 0; i < 4; ++i)
        v.operationItems << Item(operation, operationNames[i], operationTexts[i]);
    QMenu* sign = v.MDocument->addMenu("Признак способа расчета");
    sign->setObjectName("MPaymentMethodSign");
    v.M_FullPay = Item(sign, "M_FullPay", "Полный расчет");
    v.M_PrePayFull = Item(sign, "M_PrePayFull", "Предоплата 100%");
    v.M_PrePayPart = Item(sign, "M_PrePayPart", "Предоплата (частичная)");
    v.M_Advance = Item(sign, "M_Advance", "Аванс");
    // The four payment-sign items are checkable and start unticked; no QActionGroup is made here.
    for (QAction* a : {v.M_FullPay, v.M_PrePayFull, v.M_PrePayPart, v.M_Advance})
        a->setCheckable(true);
    QMenu* tax = v.MDocument->addMenu("Система налогообложения");
    tax->setObjectName("MTaxSystem");
    // Items are taken from sale::kTaxSystemMenuItems in table order, so an index into
    // taxSystemItems is the same index into that table.
    for (const sale::TaxSystemItem& item : sale::kTaxSystemMenuItems)
        v.taxSystemItems << Item(tax, item.objectName, item.caption);
    v.MDocument->addSeparator();
    v.MDiscountCheck = Item(v.MDocument, "MDiscountCheck", "Скидка на чек");
    v.MDiscountPos = Item(v.MDocument, "MDiscountPos", "Скидка на позицию");
    v.MDeleteCheck = Item(v.MDocument, "MDeleteCheck", "Аннулировать чек");
    v.MDeletePos = Item(v.MDocument, "MDeletePos", "Аннулировать позицию");
    v.MChangeCount = Item(v.MDocument, "MChangeCount", "Изменить количество");
    v.MChangePrice = Item(v.MDocument, "MChangePrice", "Изменить цену");
    v.MFindName = Item(v.MDocument, "MFindName", "Поиск по названию");
    v.MeMail = Item(v.MDocument, "MeMail", "Отправить на тлф/e-mail");
    v.MCashIn = Item(v.MDocument, "MCashIn", "Внесение в кассу");
    // "Внесение в кассу" starts disabled here. Its twin MIncome in the ККТ menu starts both
    // disabled and hidden.
    v.MCashIn->setEnabled(false);
    v.MCloseCheck = Item(v.MDocument, "MCloseCheck", "Расчет");

    v.MDataBase = TopMenu(bar, "MDataBase", "База данных");
    v.MCompany = Item(v.MDataBase, "MCompany", "Организация");
    v.MGoodsDB = Item(v.MDataBase, "MGoodsDB", "Товары");
    v.MUsersDB = Item(v.MDataBase, "MUsersDB", "Пользователи");
    v.MConractors = Item(v.MDataBase, "MConractors", "Контрагенты");
    v.N13 = Item(v.MDataBase, "N13", "Страны мира");
    v.MDataBase->addSeparator();
    v.MLoad = v.MDataBase->addMenu("Загрузка товаров");
    v.MLoad->setObjectName("MLoad");
    v.MGoodsLoad = Item(v.MLoad, "MGoodsLoad", "Формат АТОЛ");
    v.MLoadCSV = Item(v.MLoad, "MLoadCSV", "Формат  csv");
    v.MUnload = v.MDataBase->addMenu("Выгрузка товаров");
    v.MUnload->setObjectName("MUnload");
    v.MGoodsUnLoad = Item(v.MUnload, "MGoodsUnLoad", "Формат АТОЛ");
    v.MUnloadCSV = Item(v.MUnload, "MUnloadCSV", "Формат  csv");
    v.MDataBase->addSeparator();
    v.MInventory = Item(v.MDataBase, "MInventory", "Инвентаризация");
    v.MGoodsReceipt = Item(v.MDataBase, "MGoodsReceipt", "Поступление товаров");
    v.MGoodsOverPlus = Item(v.MDataBase, "MGoodsOverPlus", "Оприходование");
    v.MGoodsRid = Item(v.MDataBase, "MGoodsRid", "Списание");

    v.M_KKT = TopMenu(bar, "M_KKT", "   ККТ   ");
    v.M_KKT_ON = Item(v.M_KKT, "M_KKT_ON", "Подключение ККТ");
    v.M_OpenSession = Item(v.M_KKT, "M_OpenSession", "Открыть смену ");
    v.Z1 = Item(v.M_KKT, "Z1", "Закрыть смену");
    v.X1 = Item(v.M_KKT, "X1", "X-отчет суточный");
    v.MIncome = Item(v.M_KKT, "MIncome", "Внесение в кассу");
    v.MIncome->setEnabled(false);
    v.MIncome->setVisible(false);
    v.MFindCheck = Item(v.M_KKT, "MFindCheck", "Найти чек");
    v.MDriverInfo = Item(v.M_KKT, "MDriverInfo", "Версия драйвера");

    v.MReports = TopMenu(bar, "MReports", "   Отчеты   ");
    v.MReportSales = Item(v.MReports, "MReportSales", "Продажи");

    v.MService = TopMenu(bar, "MService", "Сервис");
    v.MOptions = Item(v.MService, "MOptions", "Настройки");
    v.MPFSettings = Item(v.MService, "MPFSettings", "Настройки ПФ");
    v.MScaleOn = Item(v.MService, "MScaleOn", "Подключить весы");
    v.MPriceTagPrint = Item(v.MService, "MPriceTagPrint", "Печать ценников");
    v.N4 = Item(v.MService, "N4", "О программе");

    v.MReAuthor = TopItem(bar, "MReAuthor", "Смена кассира");
    v.MWorkPlaceLock = TopItem(bar, "MWorkPlaceLock", "Блокировка РМ");
    v.MAppClose = TopItem(bar, "MAppClose", "Завершить работу");
}

// Left to right: register state and cashier, then the scale pictures centred between two equal
// stretches, then the permissive-mode label, taxation and clock. The cashier texts match the
// defaults of CurrentCashier.
QFrame* BuildTopPanel(SalesScreenView& v) {
    v.topPanel = Panel("Panel1");
    auto* row = new QHBoxLayout(v.topPanel);
    row->setContentsMargins(4, 0, 4, 0);
    v.lblKKTCaption = Label("Label1", "  ККТ : ");
    v.lblKKT = Label("lblKKT", "  не подключена  ");
    v.lblKKT->setStyleSheet("color: red;");
    v.Label4 = Label("Label4", "  Кассир : ");
    v.lblUser = Label("lblUser", "  неизвестный  ");
    v.lblUser->setStyleSheet("color: blue;");
    v.lblINN = Label("lblINN", "");
    v.lblINN->hide();
    // Both scale pictures sit in the row. At start only imgScaleOff shows, so the screen opens as
    // "scale not connected".
    v.imgScaleOn = Label("imgScaleOn", "⚖");
    v.imgScaleOn->setToolTip("Весы подключены");
    v.imgScaleOn->setStyleSheet("color: green;");
    v.imgScaleOn->hide();
    v.imgScaleOff = Label("imgScaleOff", "⚖");
    v.imgScaleOff->setToolTip("Весы НЕ подключены");
    v.imgScaleOff->setStyleSheet("color: gray;");
    // Empty, red and hidden until some code sets its text and shows it.
    v.lblPSR = Label("lblPSR", "");
    v.lblPSR->setStyleSheet("color: red;");
    v.lblPSR->hide();
    v.Label9 = Label("Label9", "СНО : ");
    // Shows kTaxSystemNone until a tax system is set.
    v.lblTaxSystem = Label("lblTaxSystem", sale::kTaxSystemNone);
    v.lblTaxSystem->setToolTip("система налогообложения");
    v.lblClock = Label("lblClock", "");
    for (QWidget* w : {static_cast<QWidget*>(v.lblKKTCaption), static_cast<QWidget*>(v.lblKKT),
                       static_cast<QWidget*>(v.Label4), static_cast<QWidget*>(v.lblUser)})
        row->addWidget(w);
    row->addStretch(1);
    row->addWidget(v.imgScaleOn);
    row->addWidget(v.imgScaleOff);
    row->addStretch(1);
    row->addWidget(v.lblPSR);
    row->addSpacing(12);
    row->addWidget(v.Label9);
    row->addWidget(v.lblTaxSystem);
    row->addSpacing(12);
    row->addWidget(v.lblClock);
    return v.topPanel;
}

// Panel2 and rightPanel point to one frame. SalePanels and code using rightPanel therefore act on
// the same widget.
QFrame* BuildRightPanel(SalesScreenView& v) {
    v.rightPanel = Panel("Panel2");
    v.Panel2 = v.rightPanel;
    auto* col = new QVBoxLayout(v.rightPanel);
    v.Label3 = Label("Label3", "Тип операции");
    v.Label3->setAlignment(Qt::AlignCenter);
    v.lblOperationType = Label("lblOperationType", "ПРИХОД");
    v.lblOperationType->setAlignment(Qt::AlignCenter);
    col->addWidget(v.Label3);
    col->addWidget(v.lblOperationType);

    // col is captured by reference, so each box is appended to the column in call order: discount,
    // delete, change.
    auto group = [&](const char* name, const char* title, QPushButton* a, QPushButton* b) {
        auto* box = Named(new QGroupBox(title), name);
        auto* l = new QHBoxLayout(box);
        l->addWidget(a);
        l->addWidget(b);
        col->addWidget(box);
    };
    // Each hint only puts a shortcut's text in the tooltip; no shortcut is bound in this file.
    v.btnPosDiscount = Button("btnPosDiscount", "на позицию", "Shift+ минус");
    v.btnCheckDiscount = Button("btnCheckDiscount", "на чек", "Ctrl+ минус");
    group("GroupBoxDiscount", "Скидка", v.btnPosDiscount, v.btnCheckDiscount);
    v.btnPosDelete = Button("btnPosDelete", "Позицию", "Shift+Del");
    v.btnCheckDelete = Button("btnCheckDelete", "Весь чек", "Ctrl+Del");
    group("GroupBoxDelete", "Аннулировать", v.btnPosDelete, v.btnCheckDelete);
    v.BitBtn1 = Button("BitBtn1", "Цену", "Ctrl+P");
    v.BitBtn2 = Button("BitBtn2", "Количество", "Ctrl+ *");
    group("GroupBoxChange", "Изменить", v.BitBtn1, v.BitBtn2);
    v.btnFindName = Button("btnFindName", "Поиск по названию", "Ctrl+F");
    col->addWidget(v.btnFindName);
    col->addStretch(1);
    return v.rightPanel;
}

// The grid takes stretch 1, so it gets the spare height. The totals row below keeps its natural
// height.
QWidget* BuildCentre(SalesScreenView& v) {
    auto* centre = Named(new QWidget, "PanelCentre");
    auto* col = new QVBoxLayout(centre);
    col->setContentsMargins(0, 0, 0, 0);
    // Columns, headers and the current cell come with the receipt it shows.
    v.GoodsGrid = new TGoodsGrid;
    col->addWidget(v.GoodsGrid, 1);

    auto* totals = Named(new QFrame, "Panel10");
    v.Panel10 = totals;
    auto* row = new QHBoxLayout(totals);
    v.lblDiscountCaption = Label("Label5", " Скидка по чеку: ");
    // Both totals start at "0.00", the figures of an empty receipt.
    v.lblDiscount = Label("lblDiscount", "0.00");
    v.lblItogoCaption = Label("Label6", "Итого: ");
    v.lblChekItogo = Label("lblChekItogo", "0.00");
    row->addWidget(v.lblDiscountCaption);
    row->addWidget(v.lblDiscount);
    row->addStretch(1);
    row->addWidget(v.lblItogoCaption);
    row->addWidget(v.lblChekItogo);
    col->addWidget(totals);
    return centre;
}

// Three parts: a buyer/ФПД row on top, then a main row with the contact controls, the entry
// display and the sale buttons. The entry display takes the stretch.
QFrame* BuildBottomPanel(SalesScreenView& v) {
    v.bottomPanel = Panel("Panel3");
    auto* col = new QVBoxLayout(v.bottomPanel);

    auto* buyer = new QHBoxLayout;
    v.lblBuyerCaption = Label("Label7", "Покупатель: ");
    v.lblBuyerName = Label("lblBuyerName", "");
    v.lblBuyerInnCaption = Label("Label8", "ИНН: ");
    v.lblBuyerInn = Label("lblBuyerINN", "");
    v.lblFPD = Label("Label10", "ФПД ");
    v.edFPD = Named(new QLineEdit, "edFPD");
    v.edFPD->setContextMenuPolicy(Qt::NoContextMenu);
    // The fiscal sign of the receipt returned (tag 1192): up to ten digits.
    v.edFPD->setMaxLength(10);
    // The pattern also accepts the empty string, so the field may stay blank. Combined with
    // setMaxLength(10), an eleventh digit such as in 12345678901 cannot be typed.
    v.edFPD->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), v.edFPD));
    for (QWidget* w : {static_cast<QWidget*>(v.lblBuyerCaption), static_cast<QWidget*>(v.lblBuyerName),
                       static_cast<QWidget*>(v.lblBuyerInnCaption), static_cast<QWidget*>(v.lblBuyerInn)}) {
        buyer->addWidget(w);
        // The buyer name and INN labels start hidden, so at first only "ФПД" and its field show in
        // this row.
        w->hide();
    }
    buyer->addStretch(1);
    buyer->addWidget(v.lblFPD);
    buyer->addWidget(v.edFPD);
    col->addLayout(buyer);

    auto* main = new QHBoxLayout;
    auto* contacts = Named(new QFrame, "Panel21");
    v.Panel21 = contacts;
    auto* contactCol = new QVBoxLayout(contacts);
    v.btnTelefon = Button("btnTelefon", "Телефон / e-mail");
    v.edContact = Named(new QLineEdit, "edContact");
    v.edContact->hide();
    v.chLE = Named(new QCheckBox("Продажа юрлицу (ИП)"), "chLE");
    v.btnLE = Button("btnLE", "Покупатель");
    contactCol->addWidget(v.btnTelefon);
    contactCol->addWidget(v.chLE);
    contactCol->addWidget(v.btnLE);
    main->addWidget(contacts);

    auto* entry = new QVBoxLayout;
    // The entry display is a label rather than an edit, so only code sets its text. It is
    // right-aligned on a white, boxed background.
    v.lblVvod = Label("lblVvod", "");
    v.lblVvod->setFrameShape(QFrame::Box);
    v.lblVvod->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v.lblVvod->setStyleSheet("background: white;");
    v.lblVvodBegin = Label("lblVvodBegin", "");
    v.lblVvodBegin->hide();
    v.lblVvodBeginEng = Label("lblVvodBeginEng", "");
    v.lblVvodBeginEng->hide();
    auto* entryTools = new QHBoxLayout;
    v.Panel45 = Panel("Panel45");
    (new QHBoxLayout(v.Panel45))->addWidget(new QLabel("⌨"));
    v.Panel43 = Panel("Panel43");
    (new QHBoxLayout(v.Panel43))->addWidget(new QLabel("     очистить"));
    entryTools->addWidget(v.Panel45);
    entryTools->addWidget(v.Panel43);
    entry->addWidget(v.lblVvod, 1);
    entry->addLayout(entryTools);
    main->addLayout(entry, 1);

    auto* sale = Named(new QFrame, "Panel33");
    v.Panel33 = sale;
    auto* grid = new QGridLayout(sale);
    v.btnBarcode = Button("btnBarcode", "ШК", "Ctrl+Ш");
    v.btnCode = Button("btnCode", "КОД", "Ctrl+K");
    v.btnFreePrice = Button("btnFreePrice", "Своб.\nцена", "Ctrl+Ц");
    v.btnScale = Button("btnScale", "ВЕС", "Ctrl+В(рус)");
    v.btnCloseCheck = Button("btnCloseCheck", "РАСЧЕТ", "Ctrl+Enter");
    grid->addWidget(v.btnBarcode, 0, 0);
    grid->addWidget(v.btnCode, 0, 1);
    grid->addWidget(v.btnFreePrice, 1, 0);
    grid->addWidget(v.btnScale, 1, 1);
    // Row 0 holds ШК and КОД, row 1 holds Своб. цена and ВЕС. РАСЧЕТ takes column 2 across both
    // rows.
    grid->addWidget(v.btnCloseCheck, 0, 2, 2, 1);
    main->addWidget(sale);
    col->addLayout(main, 1);
    return v.bottomPanel;
}

// The three popups are parented to the window and shown by nothing here. Qt::CustomContextMenu
// makes the four widgets at the end emit customContextMenuRequested instead of showing a default
// menu, so a popup appears only through code connected to that signal.
void BuildPopupMenus(QMainWindow& window, SalesScreenView& v) {
    v.PopupMenuGrid = Named(new QMenu(&window), "PopupMenuGrid");
    v.PGDeletePos = Item(v.PopupMenuGrid, "PGDeletePos", "Аннулировать позицию");
    v.PGDeleteCheck = Item(v.PopupMenuGrid, "PGDeleteCheck", "Аннулировать чек");
    v.PGChangePrice = Item(v.PopupMenuGrid, "PGChangePrice", "Изменить цену");
    v.PGChangeCount = Item(v.PopupMenuGrid, "PGChangeCount", "Изменить количество");
    v.PGChangeName = Item(v.PopupMenuGrid, "PGChangeName", "Изменить наименование");
    v.PGDiscountPos = Item(v.PopupMenuGrid, "PGDiscountPos", "Скидка на позицию");
    v.PGDiscountCheck = Item(v.PopupMenuGrid, "PGDiscountCheck", "Скидка на чек");

    v.PopupMenuOperation = Named(new QMenu(&window), "PopupMenuOperation");
    const char* names[] = {"PMPrihod", "PMPrihodBack", "PMRashod", "PMRashodBack"};
    // names[type - 1] maps types 1..4 to indices 0..3. For example, type 3 gives "PMRashod",
    // captioned by OperationTypeName(3).
    for (int type = sale::kIncome; type <= sale::kExpenseReturn; ++type)
        v.operationPopupItems << Item(v.PopupMenuOperation, names[type - 1], sale::OperationTypeName(type));

    v.PM_TaxSystem = Named(new QMenu(&window), "PM_TaxSystem");
    for (const sale::TaxSystemItem& item : sale::kTaxSystemPopupItems) {
        QAction* a = Item(v.PM_TaxSystem, item.objectName, item.caption);
        // Every table entry becomes an action, hidden or not as the entry says.
        // taxSystemPopupItems therefore keeps the table's indices, hidden items included.
        a->setVisible(item.visible);
        v.taxSystemPopupItems << a;
    }
    for (QWidget* w : {static_cast<QWidget*>(v.lblOperationType), static_cast<QWidget*>(v.Label3),
                       static_cast<QWidget*>(v.lblTaxSystem), static_cast<QWidget*>(v.GoodsGrid)})
        w->setContextMenuPolicy(Qt::CustomContextMenu);
}

} // namespace

// Fifteen widgets. btnScale, chLE, btnLE and the entry display are not among them. The menus are
// listed separately by LockedMenus.
QList<QWidget*> SalesScreenView::LockedControls() const {
    return {btnBarcode,       btnCode,    btnFreePrice, btnCloseCheck,    btnFindName,
            BitBtn1,          BitBtn2,    btnPosDelete, btnCheckDelete,   btnPosDiscount,
            btnCheckDiscount, btnTelefon, Label3,       lblOperationType, GoodsGrid};
}

// Must run on a window whose menu bar and status bar have not been filled already, because menus
// and status widgets are appended, not replaced. The returned pointers stay valid while the window
// owns the widgets, which it does after setCentralWidget.
SalesScreenView BuildSalesScreen(QMainWindow& window) {
    SalesScreenView v;
    BuildMenus(window, v);
    auto* central = Named(new QWidget, "PanelMain");
    auto* col = new QVBoxLayout(central);
    col->setContentsMargins(2, 2, 2, 2);
    col->setSpacing(2);
    col->addWidget(BuildTopPanel(v));
    auto* middle = new QHBoxLayout;
    middle->addWidget(BuildCentre(v), 1);
    middle->addWidget(BuildRightPanel(v));
    col->addLayout(middle, 1);
    col->addWidget(BuildBottomPanel(v));
    window.setCentralWidget(central);
    // Runs after every panel exists, since it sets the context-menu policy of widgets the panels
    // create.
    BuildPopupMenus(window, v);

    v.StatusPanel2 = Label("StatusPanel2", "");
    window.statusBar()->setObjectName("StatusBar1");
    // With stretch 1 the status text fills the left of the bar. The pending-receipts label is
    // added as a permanent widget on the right, hidden until shown.
    window.statusBar()->addWidget(v.StatusPanel2, 1);
    v.lblPendingReceipts = Label("lblPendingReceipts", "");
    v.lblPendingReceipts->setStyleSheet("color: white; background: #c00000; font-weight: bold;");
    v.lblPendingReceipts->setToolTip("Напечатанные чеки ждут записи в БД:\nони будут записаны при следующем "
                                     "чеке\nи при следующем запуске программы");
    v.lblPendingReceipts->hide();
    window.statusBar()->addPermanentWidget(v.lblPendingReceipts);
    return v;
}

} // namespace orkal::app
