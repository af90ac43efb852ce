#pragma once

#include "db/GoodsChequeStore.h"
#include "db/ReceiptSearchStore.h"

#include <QString>
#include <optional>
#include <vector>

namespace orkal::kkt {

// Texts the receipt search lists show for the coded columns.
QString CheckTypeText(std::optional<int> checkType); // 1 "приход" … 4 "взв.расхода", else empty
QString TaxSystemText(std::optional<int> taxSystem); // "ОСН" …; NULL or unknown "???"
QString PaymentCellText(const QString& stored);      // empty when (about) zero or not a number
QString UnitCellText(std::optional<int> unit);       // "шт", "кг" …; NULL or unknown empty
QString VatCellText(std::optional<int> vatRate);     // "НДС 20%" …; else "- - -"
QString PaymentSignText(std::optional<int> sign); // "предопл.100%" … "полный расчет"; else empty
QString MarkTypeCellText(std::optional<int> markType);   // short name for 0..36, "unknown" past them
QString CountryCellText(std::optional<int> countryCode); // "импорт" unless 0 or 643

// The receipt lists' date and time ("dd.MM.yyyy", "hh:mm:ss").
QString FoundDateText(const QDate& date);
QString FoundTimeText(const QTime& time);

// price × quantity to two decimals, halves away from zero; "0.00" when either is not a number.
QString CopyLineSum(const QString& price, const QString& quantity);
// The copy's lines numbered from 1, with their sums, as GOODSCHECK takes them.
std::vector<db::GoodsChequeLine> CopyChequeLines(const std::vector<db::CopyLine>& lines);

// The title of a copy and the number it stands for: the receipt's own number when it has one,
// else the running number of the settings.
struct CopyTitle {
    QString title;
    QString prefix;
    int number = 0;
};
CopyTitle CopyChequeTitle(const db::FoundReceipt& receipt, const db::GoodsChequeSettings& settings);

// "/ cashier /", or a line to sign on when the receipt has no cashier.
QString CopySellerLine(const QString& user);

// Only a sale's fiscal receipt has a goods cheque.
bool HasGoodsCheque(const db::FoundReceipt& receipt);

} // namespace orkal::kkt
