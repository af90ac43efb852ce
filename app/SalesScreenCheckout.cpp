/*
 * Settles the open receipt when "РАСЧЕТ" is pressed. It builds the fiscal positions from the
 * receipt and the sale state, takes the payment in a dialog, and then, through callbacks of the
 * receipt info dialog, prints the receipt on the register, records it in the database and may
 * print a goods cheque. A journal of pending receipts on disk holds each receipt from just before
 * the register is asked until the database has it, and a label shows how many receipts it still
 * holds. m_positions carries the built positions from Settle to PrintAndRecord. Once a receipt is
 * printed, the core is reset to an empty receipt with the default operation and tax system and
 * full payment.
 */
#include "app/SalesScreenCheckout.h"

#include "admin/uQueryTaxRate.h"
#include "app/SalesScreenReceipt.h"
#include "app/SalesScreenStart.h"
#include "app/SalesScreenView.h"
#include "db/GoodsChequeStore.h"
#include "db/OptionNames.h"
#include "db/uDataModule.h"
#include "platform/AppPaths.h"
#include "platform/EventLog.h"
#include "platform/MessageBoxes.h"
#include "register/GoodsCheque.h"
#include "register/ReceiptRecorder.h"
#include "register/SettlementInputs.h"
#include "register/uCheckInfo.h"
#include "register/uPayCheck.h"
#include "reports/ReportPreview.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orkal::app {

namespace {

constexpr const char* kJournalRefused = " Чек не может быть напечатан:     \r\n не удалось сохранить его в "
                                        "журнале ожидающих чеков.     \r\n\r\n ";

QString JournalFolder(const QString& configured) {
    return configured.isEmpty() ? platform::DataFolder() + "/pending-receipts" : configured;
}

constexpr const char* kReturnFieldHint =
    "Фискальный признак документа, \n\r по которому осуществляется возврат ";

} // namespace

SalesScreenCheckout::SalesScreenCheckout(SalesScreenView& view, QWidget& window, sale::SaleCore& core,
                                         ReceiptScreen& receipt, Environment env)
    : QObject(&window), m_view(view), m_window(window), m_core(core), m_receipt(receipt),
      m_env(std::move(env)), m_journal(JournalFolder(m_env.pendingReceiptsFolder)) {
    connect(m_view.btnCloseCheck, &QPushButton::clicked, this, &SalesScreenCheckout::Settle);
    // The label is set at once, so receipts still waiting in the journal are counted before any
    // sale.
    ShowPendingMark();
}

QString SalesScreenCheckout::Option(const char* name) const {
    // Without a data module, each option takes its default value, so settling can still run.
    return m_env.dataModule ? ReadOption(*m_env.dataModule, name) : db::OptionDefault(name);
}

void SalesScreenCheckout::BlockSettling() {
    m_settlingBlocked = true;
    m_view.btnCloseCheck->setEnabled(false);
}

void SalesScreenCheckout::Settle() {
    // Nothing happens once settling is blocked or while the workplace is locked.
    if (m_settlingBlocked || m_core.state.IsWorkplaceLocked())
        return;
    const kkt::SettlementOptions options = kkt::ReadSettlementOptions(
        Option(db::option::kUSNWithNDS), Option(db::option::kTimeZone), Option(db::option::kPayTypeDefault));
    kkt::FiscalBuildInputs in =
        kkt::BuildInputsOf(m_core.state.Values(), m_core.state.TaxSystemCaption(), options);
    in.markedUnits = m_env.markedUnits();
    // A rate of 0 or less from the VAT dialog is passed on as no answer.
    in.askVatRate = [this](const QString& caption) -> std::optional<int> {
        const int rate = admin::AskVatRate(&m_window, caption);
        return rate > 0 ? std::optional<int>(rate) : std::nullopt;
    };
    in.askYesNo = [](const QString& text) { return platform::AskYesNo(text); };
    // Cleared before the build, so that a failed build leaves behind no positions from an earlier
    // attempt.
    m_positions.clear();
    kkt::FiscalBuild build = kkt::SettleReceipt(m_core.receipt, in);
    // An error text is shown whenever there is one, but only a build that is not Ok stops
    // settling.
    if (!build.error.isEmpty())
        platform::ShowError(build.error);
    if (!build.Ok())
        return;
    m_positions = std::move(build.positions);

    const sale::ReceiptState& receipt = m_core.receipt.State();
    kkt::PayCheckInput payInput;
    payInput.totalText = m_core.receipt.ReceiptTotal();
    payInput.caption = kkt::PayCheckCaption(m_core.state.OperationType());
    payInput.payTypeDefault = options.payTypeDefault;
    payInput.contactKind = kkt::ContactKind(receipt.contactTag.toInt());
    payInput.contact = receipt.contact;
    payInput.legalEntity = receipt.legalEntity;
    payInput.buyerName = receipt.buyerName;
    payInput.buyerInn = receipt.buyerInn;
    kkt::TfmPayCheck pay(&m_window);
    // The cashier can edit the buyer's contact while paying. The dialog is then given the contact
    // as the receipt now holds it.
    connect(&pay, &kkt::TfmPayCheck::contactRequested, &pay, [this, &pay] {
        m_receipt.EditContact(&pay);
        const sale::ReceiptState& now = m_core.receipt.State();
        pay.SetContact(kkt::ContactKind(now.contactTag.toInt()), now.contact);
    });
    // A cancelled payment ends settling here, before anything is printed.
    if (!pay.Run(payInput))
        return;

    const kkt::ReceiptSummary summary = kkt::SummarizePayment(
        {payInput.totalText, pay.CashText(), pay.CashlessText(), pay.PrepaymentText(), pay.ReceivedText()});
    // The header goes out as the receipt stands after the payment dialog (its contact may be new).
    const kkt::FiscalReceiptHeader header = kkt::ReceiptHeaderOf(m_core.state.Values(), receipt, options);
    kkt::TfmCheckInfo info(&m_window);
    GoodsChequeState cheque;
    // The info dialog calls back to print and record the receipt and to print goods cheques.
    // cheque lives across those calls, so a cheque number is taken only once per receipt, however
    // many times the cheque is printed.
    info.Run(
        {summary, pay.ContactLine(), pay.PrintAtOnce()}, [&] { return PrintAndRecord(header, summary); },
        [&](qint64 marker) { PrintGoodsCheque(marker, cheque); });
    // The cheque number is stored only after the dialog closes, against the document that printing
    // returned.
    StoreGoodsChequeNumber(info.PrintMarker(), cheque);

    if (!m_env.registerConnected())
        m_view.lblKKT->clear();
    // Only a printed receipt is cleared from the screen; otherwise the receipt stays open.
    if (info.PrintMarker() != kkt::kNotPrinted)
        ResetForNextReceipt();
}

kkt::AfterPrinting SalesScreenCheckout::PrintAndRecord(const kkt::FiscalReceiptHeader& header,
                                                       const kkt::ReceiptSummary& summary) {
    kkt::ReceiptToRecord receipt{header, m_positions, summary, {}, m_core.state.DocumentKind()};
    // Written down before the register is asked, so a printed receipt is never lost to the books.
    QString refused;
    const QString entry = m_journal.Begin(receipt, &refused);
    // If the journal refuses the entry, the register is never asked, and a default AfterPrinting
    // is returned.
    if (entry.isEmpty()) {
        platform::ShowError(kJournalRefused + refused + "     ");
        return {};
    }
    receipt.printed = m_env.print(header, m_positions, kkt::PaymentOf(summary));
    const kkt::PrintedReceipt& printed = receipt.printed;
    kkt::AfterPrinting after = kkt::StateAfterPrinting(printed, m_positions);
    if (after.disableSettling)
        BlockSettling();
    // The journal entry follows the register's answer. A printed receipt is marked printed, and if
    // that fails the failure is only logged. An unknown answer keeps the entry as unconfirmed, to
    // be checked against the register. A receipt that was not opened or was cancelled is removed
    // from the journal.
    switch (printed.outcome) {
    case kkt::PrintedReceipt::Outcome::Printed:
        if (const QString failed = m_journal.MarkPrinted(entry, receipt); !failed.isEmpty())
            platform::LogEvent("Журнал ожидающих чеков: " + failed); // the entry still holds the receipt
        break;
    case kkt::PrintedReceipt::Outcome::Unknown:
        m_journal.MarkUnconfirmed(entry, receipt);
        platform::LogEvent("Чек без ответа ККТ, проверьте его по ККТ: " + entry);
        break;
    case kkt::PrintedReceipt::Outcome::NotOpened:
    case kkt::PrintedReceipt::Outcome::Cancelled:
        m_journal.Remove(entry);
        break;
    }
    if (printed.IsPrinted()) {
        platform::LogEvent(
            QStringLiteral("Чек напечатан: ФД %1, ФП %2, сумма %3%4")
                .arg(printed.fiscalDocNum, printed.fiscalSign, summary.sum,
                     printed.recovered ? QStringLiteral(" (найден в ККТ после потери ответа)") : QString()));
        // The marker becomes the database document id, or kPrintedNotRecorded when the database
        // did not take the receipt.
        after.printMarker = Record(entry, receipt);
    }
    ShowPendingMark();
    return after;
}

qint64 SalesScreenCheckout::Record(const QString& entry, const kkt::ReceiptToRecord& receipt) {
    // Without a data module, the printed receipt stays in the journal unrecorded.
    if (!m_env.dataModule)
        return kkt::kPrintedNotRecorded;
    kkt::ReceiptRecorder recorder(m_env.dataModule->Main(), m_journal);
    const kkt::ReceiptRecorder::Outcome outcome = recorder.Record(entry, receipt);
    // On a refused record, the error is shown and the waiting receipts are not retried.
    if (!outcome.documentId) {
        platform::ShowError(outcome.error);
        return kkt::kPrintedNotRecorded;
    }
    recorder.RecordWaiting(); // older receipts the database refused before
    return *outcome.documentId;
}

// Catches up on the journal: MarkInterrupted runs before RecordWaiting. The count label is
// refreshed even when there is no data module.
void SalesScreenCheckout::RecordPendingReceipts() {
    if (m_env.dataModule) {
        kkt::ReceiptRecorder recorder(m_env.dataModule->Main(), m_journal);
        recorder.MarkInterrupted();
        recorder.RecordWaiting();
    }
    ShowPendingMark();
}

void SalesScreenCheckout::ShowPendingMark() {
    const int outstanding = m_journal.Outstanding();
    // With 3 entries outstanding, the label reads " Чеков не записано в БД: 3 "; with 0, it is
    // hidden.
    m_view.lblPendingReceipts->setVisible(outstanding > 0);
    m_view.lblPendingReceipts->setText(QString(" Чеков не записано в БД: %1 ").arg(outstanding));
}

void SalesScreenCheckout::PrintGoodsCheque(qint64 printMarker, GoodsChequeState& cheque) {
    // A goods cheque is refused for any operation other than income.
    if (m_core.state.OperationType() != sale::kIncome) {
        platform::ShowError("Печать товарного чека возможна только     \r\nдля признака расчета \"ПРИХОД\"");
        return;
    }
    if (!m_env.dataModule)
        return;
    db::ConnectionSet& main = m_env.dataModule->Main();
    const sale::ReceiptModel& r = m_core.receipt;
    std::vector<db::GoodsChequeLine> lines;
    // Only active rows from row 1 on become cheque lines. The number and id cells are trimmed and
    // read as integers, so a blank cell gives 0.
    for (int row = 1; row < r.RowCount(); ++row)
        if (r.IsActive(row))
            lines.push_back({r.Cell(row, sale::kColNumber).trimmed().toInt(),
                             r.Cell(row, sale::kColId).trimmed().toInt(), r.Cell(row, sale::kColName),
                             r.Cell(row, sale::kColPrice), r.Cell(row, sale::kColSum),
                             r.Cell(row, sale::kColQuantity)});
    try {
        kkt::FilledCheque filled =
            kkt::FillGoodsChequeReport(main, lines, m_env.reportProject,
                                       "При формировании товарного чека произошла ошибка ErrorFillGC.     ");
        if (!filled.report) {
            platform::ShowError(filled.error);
            return;
        }
        const db::GoodsChequeSettings& settings = filled.settings;
        QString title;
        const std::optional<db::DocumentCheque> recorded =
            printMarker > 0 ? db::ReadDocumentCheque(main, int(printMarker)) : std::nullopt;
        if (recorded && recorded->number != 0) {
            title = kkt::ChequeTitle(recorded->prefix, "-", recorded->number, recorded->date);
        } else {
            // The number is taken once, as the cheque is first made: a receipt the books get
            // later, or never, leaves it used, and the next cheque has the next one.
            if (!cheque.taken) {
                // When the database hands out no number, the number from the report settings is
                // used.
                cheque.number = db::TakeGoodsChequeNumber(main).value_or(settings.number);
                cheque.prefix = settings.prefix;
                cheque.taken = true;
            }
            title = kkt::ChequeTitle(cheque.prefix, " - ", cheque.number, QDate::currentDate());
        }
        reports::Report& report = *filled.report;
        kkt::SetChequeTexts(report, title, m_view.lblChekItogo->text(), "/ " + m_view.lblUser->text() + " /");
        // Only a preview that reports printing marks the cheque printed, and only then can its
        // number be stored later.
        if (reports::PreviewReport(report, kkt::kGoodsChequeCaption, kkt::kGoodsChequeZoom))
            cheque.printed = true;
    } catch (const platform::DbError& e) {
        // A database error while filling or numbering shows a message, and this attempt marks no
        // cheque printed.
        platform::ShowError("При формировании товарного чека произошла ошибка:     \r\n" + e.Message());
    }
}

void SalesScreenCheckout::StoreGoodsChequeNumber(qint64 printMarker, const GoodsChequeState& cheque) {
    // Only a recorded receipt keeps a number; a cheque of an unprinted receipt uses none up.
    if (printMarker <= 0 || !cheque.printed || !m_env.dataModule)
        return;
    // A failure to store the number is only logged; by now the receipt is printed and has a
    // document id.
    try {
        db::StoreGoodsChequeNumber(m_env.dataModule->Main(), int(printMarker), cheque.number, cheque.prefix);
    } catch (const platform::DbError& e) {
        platform::LogEvent("Номер товарного чека не сохранён: " + e.Message());
    }
}

// Clears the positions, the sold marked codes and the receipt grid. It then takes the operation
// type and tax system from the stored receipt defaults, or from built-in defaults when there is no
// data module, and sets full payment.
void SalesScreenCheckout::ResetForNextReceipt() {
    m_positions.clear();
    m_core.markedUnits.Clear(); // sold: their codes are the receipt's now
    m_receipt.ClearReceipt();
    const ReceiptDefaults defaults =
        m_env.dataModule ? ReadReceiptDefaults(*m_env.dataModule) : ReceiptDefaults{};
    m_core.state.SetOperationType(defaults.operationType);
    m_core.state.SetTaxSystem(defaults.taxSystem, defaults.usnWithVat);
    m_core.state.SetPaymentMethodSign(sale::kFullPayment);
    // The empty receipt takes the discount commands of the operation it starts with now: after a
    // return they come back for the next sale.
    m_core.receipt.RecalculateReceipt();
    // The return field's tooltip is set back to its hint text for the new receipt.
    m_view.edFPD->setToolTip(kReturnFieldHint);
    m_receipt.ShowReceiptState();
}

} // namespace orkal::app
