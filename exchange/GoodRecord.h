#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace orkal::exchange {

// One row of GOODS with its barcodes, as an exchange file carries it. An empty optional is NULL.
// Readers fill it with the values to store; writers take it as read from the catalogue.
struct GoodRecord {
    int id = 0;                         // GOOD_ID
    QString name;                       // GOOD_NAME
    std::optional<QString> price;       // GOOD_PRICE: "12.50"
    std::optional<QString> weightFlag;  // GOOD_W: "да" sold by weight, "нет" by piece
    std::optional<QString> paymentKind; // GOOD_TYPE: "Т", "АТ", "Р", "У", …
    std::optional<QString> vat;         // GOOD_NALOG: the rate number 1..12 as text
    std::optional<QString> unitText;    // GOOD_EDIZM: short unit text
    std::optional<int> unit;            // GOOD_EDIZM_FFD: unit number
    std::optional<int> markType;        // GOOD_MARKTYPE
    std::optional<int> packCount;       // GOOD_PACKCOUNT
    std::optional<QString> countryCode; // GOOD_COUNTRY_CODE: three digits
    bool isGood = true;                 // GOOD_ISGOOD: false for a group
    std::optional<int> parentGroup;     // GOOD_PARENTGROUP; a CSV load leaves it to the target group
    std::vector<QString> barcodes;      // GOODS_BARCODE.GOOD_BARCODE, in file order
    bool operator==(const GoodRecord&) const = default;
};

// A line of the ATOL "$$$ADDBARCODES" section: one barcode added to one good.
struct BarcodeRecord {
    QString barcode;
    int goodId = 0;
    bool operator==(const BarcodeRecord&) const = default;
};

enum class AtolCommand {
    AddQuantity,                // "$$$ADDQUANTITY": goods records follow
    ReplaceQuantity,            // "$$$REPLACEQUANTITY": goods records follow
    ReplaceQuantityWithoutSale, // "$$$REPLACEQUANTITYWITHOUTSALE": goods records follow
    AddBarcodes,                // "$$$ADDBARCODES": barcode records follow
    DeleteAllWares,             // "$$$DELETEALLWARES": empty the catalogue
    DeleteAllBarcodes,          // "$$$DELETEALLBARCODES": empty the barcode table
    Other,                      // any other "$$$" line: what follows is ignored
};

enum class ItemKind { Good, Barcode, Command, Error };

// One result of a reader: a record, a command or an error, with the number of its line (from 1,
// counting every line of the file).
struct ExchangeItem {
    ItemKind kind = ItemKind::Error;
    qint64 line = 0;
    GoodRecord good;                          // kind Good
    BarcodeRecord barcode;                    // kind Barcode
    AtolCommand command = AtolCommand::Other; // kind Command
    bool repeated = false;                    // a record line under a delete command: run it again
    QString text;                             // Command: the line as written; Error: the message
};

} // namespace orkal::exchange
