#pragma once

#include "db/ConnectionSet.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orkal::db {

// A line of the goods cheque as GOODSCHECK keeps it for the report.
struct GoodsChequeLine {
    int number = 0;
    int code = 0; // 0 when none
    QString name;
    QString price;
    QString sum;
    QString quantity;
};

// GOODSCHECK_SETTINGS: the cheque's header lines, the shop's address and the running number.
struct GoodsChequeSettings {
    bool exists = false; // a row was there
    QString row1, row2, row3;
    QString address;
    QString prefix;
    int number = 0;
};

enum class ChequeFill { Done, ClearFailed, FillFailed };

// Empties GOODSCHECK and writes the lines, each committed on its own; a failure is rolled back.
ChequeFill FillGoodsCheque(ConnectionSet& main, const std::vector<GoodsChequeLine>& lines);
// The rows of GOODSCHECK with their column names, in line order, for the report's data band.
QList<QStringList> GoodsChequeRows(ConnectionSet& set, QStringList* columns);
GoodsChequeSettings ReadGoodsChequeSettings(ConnectionSet& set);

// The goods cheque number a recorded receipt holds, with its prefix and date.
struct DocumentCheque {
    int number = 0; // 0 when none was printed yet
    QString prefix;
    QDate date;
};
std::optional<DocumentCheque> ReadDocumentCheque(ConnectionSet& set, int documentId);

// Takes the running number for a cheque being printed and moves it on by one, committed at once,
// so no other cheque (of this till or another) ever gets it again. Nothing when the settings have
// no row.
std::optional<int> TakeGoodsChequeNumber(ConnectionSet& main);

// Gives the receipt the goods cheque number it was printed with.
void StoreGoodsChequeNumber(ConnectionSet& main, int documentId, int number, const QString& prefix);

} // namespace orkal::db
