#pragma once
// The catalogue the exchange benchmarks load and write: varied kinds, units and VAT, every tenth
// good marked, half the goods with a second barcode (150 000 barcodes for 100 000 goods).
#include "exchange/GoodRecord.h"

#include <vector>

namespace orkal::bench {

inline std::vector<exchange::GoodRecord> SampleCatalogue(int goods) {
    static const int kUnits[] = {0, 11, 41, 32, 0, 10};
    static const char* const kKinds[] = {"Т", "АТ", "У", "Р"};
    std::vector<exchange::GoodRecord> list;
    list.reserve(goods);
    for (int i = 1; i <= goods; ++i) {
        exchange::GoodRecord good;
        good.id = i;
        good.name = QStringLiteral("Товар №%1 «Пример» фасованный 0,5 л").arg(i);
        good.price = QStringLiteral("%1.%2").arg(i % 5000).arg(i % 100, 2, 10, QChar('0'));
        good.weightFlag = i % 7 == 0 ? "да" : "нет";
        good.paymentKind = QString::fromUtf8(kKinds[i % 4]);
        good.vat = QString::number(i % 6 + 1);
        good.unit = kUnits[i % 6];
        good.unitText = "шт";
        good.markType = i % 10 == 0 ? 13 : 0;
        good.parentGroup = 0;
        good.barcodes.push_back(QString::number(4600000000000LL + i));
        if (i % 2 == 0)
            good.barcodes.push_back(QString::number(2000000000000LL + i));
        list.push_back(std::move(good));
    }
    return list;
}

} // namespace orkal::bench
