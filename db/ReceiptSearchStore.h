#pragma once

#include "db/ConnectionSet.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace orkal::db {

// What the receipt search asks for; an empty text or a missing range asks for nothing.
struct ReceiptSearchCriteria {
    bool salesOnly = false;        // only receipts of operation type 1
    QString fiscalSign;            // exact, after trimming
    std::optional<QDate> from, to; // both ends included; used only when both are set
    QString buyerInn;              // exact, after trimming
    QString buyerName;             // a part of the name in any case; "%" and "_" are plain characters
};

// A fiscal receipt as DOCUMENTS keeps it; NULL numbers read as nullopt, NULL texts as empty.
struct FoundReceipt {
    int id = 0;
    int docType = 0;
    std::optional<int> checkType;
    QDate date;
    QTime time;
    std::optional<int> taxSystem;
    QString sum, cash, cashless, advance;
    QString fiscalSign;
    QString buyerName, buyerInn;
    QString user;
    int chequeNumber = 0; // the goods cheque number; 0 when none was printed
    QString chequePrefix;
};

// A line of a recorded receipt.
struct FoundReceiptLine {
    int goodId = 0;
    QString name;
    QString kind;
    QString basePrice, price;
    QString quantity;
    std::optional<int> unit;
    std::optional<int> vatRate;
    std::optional<int> paymentMethodSign;
    QString declaration, gtin, serial, markCode;
    std::optional<int> markType;
    std::optional<int> country;
    QString part;
};

// A line of a goods cheque copy: the lines of one name and price with their quantities summed.
struct CopyLine {
    QString name;
    QString price;
    QString quantity; // the sum, three decimals
};

// Fiscal receipts (DOC_TYPE 3) that match every criterion given, newest first.
std::vector<FoundReceipt> SearchReceipts(ConnectionSet& set, const ReceiptSearchCriteria& criteria);
// The engine's access plan of that search, for measuring.
QString SearchReceiptsPlan(ConnectionSet& set, const ReceiptSearchCriteria& criteria);
std::optional<FoundReceipt> ReadFoundReceipt(ConnectionSet& set, int documentId);
// The lines of a document in the order they were written.
std::vector<FoundReceiptLine> ReceiptLines(ConnectionSet& set, int documentId);
// The lines of a goods cheque copy, ordered by name and price.
std::vector<CopyLine> CopyLines(ConnectionSet& set, int documentId);

// Gives a receipt without a goods cheque number this one and sets the running number to the next
// one, together. A receipt that already has a number keeps it and the running number stays.
// True when the receipt was numbered now.
bool NumberCopiedReceipt(ConnectionSet& main, int documentId, int number, const QString& prefix);

// "%" and "_" preceded by the escape character "¤", so LIKE matches them as themselves.
QString EscapeLikePattern(const QString& text);

} // namespace orkal::db
