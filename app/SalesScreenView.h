#pragma once

#include <QList>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPushButton;
class QWidget;

namespace orkal::app {

class TGoodsGrid;

// The widgets of the sales screen, named as the rest of the program refers to them.

struct SalesScreenView {
    // top panel
    QFrame* topPanel = nullptr;
    QLabel *lblKKTCaption = nullptr, *lblKKT = nullptr, *Label4 = nullptr, *lblUser = nullptr,
           *lblINN = nullptr;
    QLabel *imgScaleOn = nullptr, *imgScaleOff = nullptr;
    QLabel *lblPSR = nullptr, *Label9 = nullptr, *lblTaxSystem = nullptr, *lblClock = nullptr;
    // right column
    QFrame* rightPanel = nullptr;
    QLabel *Label3 = nullptr, *lblOperationType = nullptr;
    QPushButton *btnPosDiscount = nullptr, *btnCheckDiscount = nullptr;
    QPushButton *btnPosDelete = nullptr, *btnCheckDelete = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *btnFindName = nullptr;
    // centre
    TGoodsGrid* GoodsGrid = nullptr;
    QLabel *lblDiscountCaption = nullptr, *lblDiscount = nullptr, *lblItogoCaption = nullptr,
           *lblChekItogo = nullptr;
    // bottom
    QFrame* bottomPanel = nullptr;
    QLabel *lblBuyerCaption = nullptr, *lblBuyerName = nullptr, *lblBuyerInnCaption = nullptr,
           *lblBuyerInn = nullptr;
    QLabel* lblFPD = nullptr;
    QLineEdit* edFPD = nullptr;
    QPushButton* btnTelefon = nullptr;
    QLineEdit* edContact = nullptr; // hidden: the buyer's phone or e-mail
    QCheckBox* chLE = nullptr;
    QPushButton* btnLE = nullptr;
    QLabel* lblVvod = nullptr;
    QLabel *lblVvodBegin = nullptr, *lblVvodBeginEng = nullptr; // hidden scanner buffers
    QFrame *Panel45 = nullptr, *Panel43 = nullptr;
    QPushButton *btnBarcode = nullptr, *btnCode = nullptr, *btnFreePrice = nullptr, *btnScale = nullptr;
    QPushButton* btnCloseCheck = nullptr;
    // the panels that hold the sale buttons
    QFrame *Panel2 = nullptr, *Panel21 = nullptr, *Panel10 = nullptr, *Panel33 = nullptr;
    // status line
    QLabel* StatusPanel2 = nullptr;
    QLabel* lblPendingReceipts = nullptr; // printed receipts the database does not hold yet

    // main menu
    QMenu *MDocument = nullptr, *MDataBase = nullptr, *M_KKT = nullptr, *MReports = nullptr,
          *MService = nullptr;
    QAction *MReAuthor = nullptr, *MWorkPlaceLock = nullptr, *MAppClose = nullptr;
    QAction *MCashCheck = nullptr, *MUsersDB = nullptr, *MPriceTagPrint = nullptr, *MOptions = nullptr;
    QAction *M_FullPay = nullptr, *M_PrePayFull = nullptr, *M_PrePayPart = nullptr, *M_Advance = nullptr;
    QAction *M_KKT_ON = nullptr, *M_OpenSession = nullptr, *Z1 = nullptr, *X1 = nullptr, *MIncome = nullptr,
            *MFindCheck = nullptr, *MDriverInfo = nullptr;
    QList<QAction*> operationItems; // MPrihod .. MRashodBack
    QList<QAction*> taxSystemItems; // M_OSN .. M_Patent
    QAction *MDiscountCheck = nullptr, *MDiscountPos = nullptr, *MDeleteCheck = nullptr,
            *MDeletePos = nullptr, *MChangeCount = nullptr, *MChangePrice = nullptr, *MFindName = nullptr,
            *MeMail = nullptr, *MCashIn = nullptr, *MCloseCheck = nullptr;
    QMenu *MLoad = nullptr, *MUnload = nullptr;
    QAction *MCompany = nullptr, *MGoodsDB = nullptr, *MConractors = nullptr, *N13 = nullptr,
            *MGoodsLoad = nullptr, *MLoadCSV = nullptr, *MGoodsUnLoad = nullptr, *MUnloadCSV = nullptr,
            *MInventory = nullptr, *MGoodsReceipt = nullptr, *MGoodsOverPlus = nullptr, *MGoodsRid = nullptr;
    QAction *MReportSales = nullptr, *MPFSettings = nullptr, *MScaleOn = nullptr, *N4 = nullptr;

    // popup menus
    QMenu* PopupMenuGrid = nullptr;
    QAction *PGDeletePos = nullptr, *PGDeleteCheck = nullptr, *PGChangePrice = nullptr,
            *PGChangeCount = nullptr, *PGChangeName = nullptr, *PGDiscountPos = nullptr,
            *PGDiscountCheck = nullptr;
    QMenu* PopupMenuOperation = nullptr; // on lblOperationType and Label3
    QList<QAction*> operationPopupItems;
    QMenu* PM_TaxSystem = nullptr; // on lblTaxSystem
    QList<QAction*> taxSystemPopupItems;

    // Widgets the workplace lock disables, in one list.
    QList<QWidget*> LockedControls() const;
    // Buttons whose command comes with a later part of the program: disabled until it does.
    QList<QPushButton*> UnbuiltButtons() const { return {}; }
    QList<QFrame*> SalePanels() const { return {Panel2, Panel21, Panel10, Panel33}; }
    QList<QMenu*> LockedMenus() const { return {MDocument, MDataBase, M_KKT, MService}; }
};

// Creates every control of the sales screen inside the window.
SalesScreenView BuildSalesScreen(QMainWindow& window);

} // namespace orkal::app
