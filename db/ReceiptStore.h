#pragma once

#include "db/ConnectionSet.h"

#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orkal::db {

// The header of a printed receipt as DOCUMENTS keeps it.
struct DocumentHeader {
    int docType = 3;
    int checkType = 1;
    QString user;
    int number = 0; // the register's document number
    QString fiscalSign;
    QString date; // "dd.mm.yyyy"
    QString time; // "hh:nn"
    int taxSystem = 0;
    QString sum;
    QString cash;
    QString cashless;
    std::optional<QString> prepayment; // NULL when there was none
    std::optional<QString> buyerName;  // a sale to a legal entity only
    std::optional<QString> buyerInn;
};

// One line of a printed receipt as DOCUMENTS_DETAIL keeps it.
struct DocumentLine {
    int goodId = 0;
    QString name;
    QString kind;
    QString basePrice;
    QString price;
    QString quantity;
    int unit = 0;
    int paymentMethodSign = 4;
    int markType = 0;
    int vatRate = 0;
    std::optional<QString> gtin;
    std::optional<QString> serial;
    std::optional<QString> markCode;
    int country = 0;
    std::optional<QString> declaration;
    QString part;
};

// What the stock rule reads of a good.
struct GoodStock {
    int markType = 0;
    bool fractional = false;
    int unit = 0; // GOOD_EDIZM_FFD
};

// How a line moves its good's stock: the signed amount added ("-3", "1.255") and the decimals the
// new stock is written with (0 or 3).
struct StockMove {
    QString amount;
    int decimals = 0;
    bool operator==(const StockMove&) const = default;
};

// The move for the line with this index, or nullopt to leave the good alone.
using StockRule = std::function<std::optional<StockMove>(const GoodStock& good, std::size_t line)>;

// A recording that failed and was rolled back: nothing of the receipt stays in the database.
struct RecordingFailed : std::runtime_error {
    enum class Stage { Header, Line, Stock, Commit };
    RecordingFailed(Stage stage, std::size_t line, const QString& reason)
        : std::runtime_error(reason.toStdString()), stage(stage), line(line) {}
    Stage stage;
    std::size_t line; // the line that failed, for Line and Stock
};

// The id of a receipt already recorded with this register number and fiscal sign.
std::optional<int> FindRecordedReceipt(ConnectionSet& main, int number, const QString& fiscalSign);

// The identification codes of marked units sold, each with its part text.
using SoldCodes = std::vector<std::pair<QString, QString>>;

// The header, every line, the stock of the goods the rule changes and the sold codes, in one
// transaction: all of it committed, or (RecordingFailed) none of it. Stock moves in the database
// with each good's row locked, so tills sharing a catalogue never write over each other's sales;
// when another till holds a row the whole receipt is tried again a few times before it fails. A
// sold code the table refuses is left out and the others are still written. Returns the new
// document's id.
int WriteReceipt(ConnectionSet& main, const DocumentHeader& header, const std::vector<DocumentLine>& lines,
                 const StockRule& stock, const SoldCodes& soldCodes = {});

} // namespace orkal::db
