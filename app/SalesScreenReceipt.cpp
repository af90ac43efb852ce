/*
 * Ties the receipt model to the sales screen's widgets. The constructor routes model notices to
 * message boxes, creates the grid model and wires the buttons, the legal-entity box and the
 * return-FPD and contact fields to the model's state. Quantity, price and discount edits go
 * through ReceiptEditing: its Start call decides whether a dialog opens, and the dialog's enter
 * handler calls back into the matching Enter method. The buyer and contact dialogs write into the
 * model's state, and the labels mirror it. Through the event filter, two panels act as buttons:
 * one toggles the numeric keyboard and one clears the entry line.
 */
#include "app/SalesScreenReceipt.h"

#include "app/GoodsGrid.h"
#include "app/SalesScreenView.h"
#include "app/uCountInput.h"
#include "app/uDiscountInput.h"
#include "app/uNumKeyboard.h"
#include "db/OptionsFile.h"
#include "platform/MessageBoxes.h"
#include "register/uBuyerData.h"
#include "register/uTelefon.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orkal::app {

using namespace orkal::sale;

ReceiptScreen::ReceiptScreen(SalesScreenView& view, QWidget* screen, sale::ReceiptModel& model,
                             const sale::SalesScreenState& state)
    : QObject(screen), m_view(view), m_screen(screen), m_model(model), m_state(state),
      m_optionsFile(db::kOptionsFileName) {
    // An error notice gets an error box; every other kind gets a warning box.
    m_model.SetNoticeSink([](NoticeKind kind, const QString& caption, const QString& text) {
        if (kind == NoticeKind::Error)
            platform::ShowError(text, caption);
        else
            platform::ShowWarning(text, caption);
    });
    m_gridModel = new GoodsGridModel(m_model, this);
    m_view.GoodsGrid->SetGridModel(m_gridModel);
    // Totals and discount buttons are refreshed each time the grid model reports a receipt state
    // change.
    connect(m_gridModel, &GoodsGridModel::receiptStateChanged, this, &ReceiptScreen::ShowReceiptState);

    m_countInput = std::make_unique<TfmCountInput>(screen);
    // Activating the count dialog closes any numeric keyboard still open.
    m_countInput->SetActivatedHandler([this] { CloseNumKeyboard(); });
    m_discountInput = std::make_unique<TfmDiscountInput>(screen);
    m_discountInput->SetEnterHandler([this](DiscountMode mode, DiscountKind kind, const QString& text) {
        // The discount limit is read from the options file on every entry, so an edited file
        // applies at the next discount.
        return m_editing.EnterDiscount(mode, kind, text, MaxDiscount());
    });

    connect(m_view.BitBtn2, &QPushButton::clicked, this, &ReceiptScreen::ChangeQuantity);
    connect(m_view.BitBtn1, &QPushButton::clicked, this, &ReceiptScreen::ChangePrice);
    connect(m_view.btnPosDiscount, &QPushButton::clicked, this, &ReceiptScreen::DiscountOnPosition);
    connect(m_view.btnCheckDiscount, &QPushButton::clicked, this, &ReceiptScreen::DiscountOnReceipt);
    // A return to a legal entity shows the country and declaration columns; unticking clears the buyer.
    connect(m_view.chLE, &QCheckBox::toggled, this, [this](bool on) {
        m_model.State().legalEntity = on;
        if (!on) {
            ClearBuyer();
            // Recalculation happens only on unticking, after the buyer is cleared; the layout is
            // reapplied in both cases.
            m_model.RecalculateReceipt();
        }
        m_model.ApplyGridLayout();
    });
    connect(m_view.btnLE, &QPushButton::clicked, this, &ReceiptScreen::EditBuyer);
    connect(m_view.btnTelefon, &QPushButton::clicked, this, [this] { EditContact(); });
    // The receipt keeps what the cashier typed; the fields only show it.
    connect(m_view.edFPD, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_model.State().returnFpd = text; });
    connect(m_view.edContact, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_model.State().contact = text; });
    // Both panels get their clicks through eventFilter below.
    m_view.Panel45->installEventFilter(this);
    m_view.Panel43->installEventFilter(this);
    // Shown once here, because no change signal has arrived yet.
    ShowReceiptState();
}

ReceiptScreen::~ReceiptScreen() {
    // The QPointer is already null if the keyboard was closed and freed itself, so only a keyboard
    // still open is deleted here.
    if (m_numKeyboard)
        delete m_numKeyboard.data();
    // The grid's model listens to the receipt: it goes before the receipt does.
    delete m_gridModel;
}

void ReceiptScreen::ShowReceiptState() {
    m_view.lblChekItogo->setText(m_model.TotalCaption());
    m_view.lblDiscount->setText(m_model.DiscountCaption());
    // While the workplace is locked, the discount buttons keep their current enabled state; only
    // the captions update.
    if (!m_state.IsWorkplaceLocked()) {
        m_view.btnPosDiscount->setEnabled(m_model.PositionDiscountEnabled());
        m_view.btnCheckDiscount->setEnabled(m_model.ReceiptDiscountEnabled());
    }
}

QString ReceiptScreen::MaxDiscount() const {
    // Reads field 0 after the "[MaxDiscount]" key from the file at m_optionsFile, and returns it
    // as text for EnterDiscount.
    return db::ReadOptionsFile("[MaxDiscount]", 0, db::kOptionsDelimiter, m_optionsFile);
}

bool ReceiptScreen::EntryLineEmpty() const {
    // Only a label with no characters counts as empty; a space already counts as input.
    return m_view.lblVvod->text().isEmpty();
}

void ReceiptScreen::ChangeQuantity() {
    // The editing rules decide from the entry line whether the dialog opens; a refusal ends here.
    if (!m_editing.StartChangeQuantity(EntryLineEmpty()))
        return;
    m_countInput->SetMode(TfmCountInput::kQuantity);
    // The handler is set on each open because the same dialog serves both quantity and price.
    m_countInput->SetEnterHandler(
        [this](const QString& display) { return m_editing.EnterQuantity(display); });
    platform::RunModal(*m_countInput);
}

void ReceiptScreen::ChangePrice() {
    if (!m_editing.StartChangePrice(EntryLineEmpty()))
        return;
    m_countInput->SetMode(TfmCountInput::kPrice);
    m_countInput->SetEnterHandler([this](const QString& display) { return m_editing.EnterPrice(display); });
    platform::RunModal(*m_countInput);
}

void ReceiptScreen::DiscountOnPosition() {
    if (!m_editing.StartPositionDiscount())
        return;
    // A discount dialog still shown is hidden before RunModal shows it again.
    if (m_discountInput->isVisible())
        m_discountInput->hide();
    m_discountInput->SetMode(DiscountMode::Position);
    platform::RunModal(*m_discountInput);
    // The receipt is recalculated only when the dialog reports that it should be.
    if (m_discountInput->RecalculateAfterClose())
        m_model.RecalculateReceipt();
}

void ReceiptScreen::DiscountOnReceipt() {
    if (!m_editing.StartReceiptDiscount())
        return;
    m_discountInput->SetMode(DiscountMode::Receipt);
    platform::RunModal(*m_discountInput);
    if (m_discountInput->RecalculateAfterClose())
        m_model.RecalculateReceipt();
}

void ReceiptScreen::EditBuyer() {
    kkt::TfmBuyerData dialog(m_model.State().buyerName, m_model.State().buyerInn, m_screen);
    // Cancelling leaves the buyer fields and the checkbox as they were.
    if (platform::RunModal(dialog) != QDialog::Accepted)
        return;
    const kkt::BuyerCheck& buyer = dialog.Result();
    // Any outcome other than Set unticks the box; if it was ticked, the toggle handler also clears
    // the buyer, recalculates and relays the grid before ClearBuyer runs again.
    if (buyer.outcome != kkt::BuyerCheck::Outcome::Set) {
        m_view.chLE->setChecked(false);
        ClearBuyer();
        return;
    }
    m_model.State().buyerName = buyer.name;
    m_model.State().buyerInn = buyer.inn;
    m_view.lblBuyerName->setText(buyer.name);
    m_view.lblBuyerInn->setText(buyer.inn);
    for (QLabel* l : BuyerLabels())
        l->show();
    // Ticking runs the toggle handler, which sets legalEntity and reapplies the layout; a box
    // already ticked emits nothing.
    m_view.chLE->setChecked(true);
}

void ReceiptScreen::ClearBuyer() {
    m_model.State().buyerName.clear();
    m_model.State().buyerInn.clear();
    for (QLabel* l : BuyerLabels()) {
        l->hide();
        // Only the name and INN labels are emptied; the caption labels keep their text and are
        // just hidden.
        if (l == m_view.lblBuyerName || l == m_view.lblBuyerInn)
            l->clear();
    }
}

QList<QLabel*> ReceiptScreen::BuyerLabels() const {
    return {m_view.lblBuyerCaption, m_view.lblBuyerName, m_view.lblBuyerInnCaption, m_view.lblBuyerInn};
}

void ReceiptScreen::EditContact(QWidget* over) {
    sale::ReceiptState& receipt = m_model.State();
    // The tag is kept as number text; an empty or non-numeric tag gives toInt 0, so kind 0 is
    // passed to the dialog.
    const auto kind = kkt::ContactKind(receipt.contactTag.toInt());
    kkt::TfmTelefon dialog(m_state.OwnEmail(), kind, receipt.contact, over ? over : m_screen);
    if (platform::RunModal(dialog) != QDialog::Accepted)
        return;
    const kkt::ContactCheck& contact = dialog.Result();
    // Setting the field fires textChanged, whose handler copies the text into receipt.contact.
    m_view.edContact->setText(contact.contact); // the receipt follows the field
    receipt.contactTag = QString::number(int(contact.kind));
}

void ReceiptScreen::ClearReceipt() {
    m_model.ClearReceipt();
    m_view.edContact->clear();
    m_view.edFPD->clear();
    // Unticking a ticked box also runs the toggle handler, so the model's legalEntity flag is
    // reset too.
    m_view.chLE->setChecked(false);
    ClearBuyer();
}

bool ReceiptScreen::eventFilter(QObject* watched, QEvent* event) {
    // Only a release on an enabled panel acts; a disabled panel lets the event go on.
    if (watched == m_view.Panel45 && event->type() == QEvent::MouseButtonRelease &&
        m_view.Panel45->isEnabled()) {
        ToggleNumKeyboard();
        // Returning true consumes the release so the panel does not handle it again.
        return true;
    }
    if (watched == m_view.Panel43 && event->type() == QEvent::MouseButtonRelease &&
        m_view.Panel43->isEnabled()) {
        m_view.lblVvod->clear(); // "очистить"
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ReceiptScreen::ToggleNumKeyboard() {
    // A keyboard that was closed leaves the QPointer null, so the next click opens a new one
    // instead of closing.
    if (m_numKeyboard) {
        CloseNumKeyboard();
        return;
    }
    // Created with the screen as parent and shown without blocking, so selling continues while it
    // is open.
    m_numKeyboard = new TfmNumKeyboard(m_screen);
    m_numKeyboard->show();
}

void ReceiptScreen::CloseNumKeyboard() {
    if (m_numKeyboard)
        m_numKeyboard->close(); // frees itself
}

} // namespace orkal::app
