#pragma once

#include <QString>

namespace orkal::sale {

// A part of a pack of a marked good: numerator and denominator, 0 and 0 when not used.
struct PartialSale {
    int numerator = 0;
    int denominator = 0;
    bool IsSet() const { return denominator != 0; }
};

// The good being added: reset when an adding path starts, filled while it runs, read by the
// position writer and the marked-goods entry.
struct CurrentGood {
    QString scannedCode;     // what the scanner read (or the GTIN of a marking code)
    QString foundByBarcode;  // goes to the position's barcode slot
    int markType = 0;        // 0 when not marked or when not sold with full payment
    int unit = -1;           // the fiscal unit code, -1 when the catalogue has none
    QString cataloguePrice;  // GOOD_PRICE
    bool fractional = false; // may be sold in fractions
    QString enteredAmount;   // weight or volume entered for a marked good by kilogram or litre
    PartialSale partialSale;
    QString
        markedUnitPrice; // the unit price the marked entry fixed (tobacco: from the code); empty: catalogue
    QString industryRequisite; // the prescription data of a medicine (mark type 28)
};

} // namespace orkal::sale
