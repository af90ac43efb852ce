#pragma once

#include "db/ReceiptStore.h"
#include "register/ReceiptRecord.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace orkal::kkt {

// What DOCUMENTS keeps of a printed receipt: the register's number, sign and clock, the amounts
// the summary window showed, the cashier, the buyer of a sale to a legal entity.
db::DocumentHeader DocumentHeaderOf(const ReceiptToRecord& receipt);
// One line per fiscal position, in order.
std::vector<db::DocumentLine> DocumentLinesOf(const ReceiptToRecord& receipt);

// How a fiscal position moves its good's stock, or nullopt when it leaves it alone (only a full
// payment moves stock). Sales and returns of expenses take off, returns of sales and expenses add.
std::optional<db::StockMove> StockMoveOf(const db::GoodStock& good, const FiscalPosition& position,
                                         int operationType, int paymentMethodSign);

// The identification codes of the marked units sold with their part texts: a 29-character code
// gives its first 21 characters, a longer one the text before its first group separator.
std::vector<std::pair<QString, QString>> SoldCodesOf(const FiscalPositions& positions);

} // namespace orkal::kkt
