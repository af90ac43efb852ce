// libFuzzer target: the first byte picks the reader (even CSV, odd ATOL), the rest is the file.
#include "exchange/AtolFormat.h"
#include "exchange/CsvFormat.h"

#include <QBuffer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace orkal::exchange;

// The macro passes __LINE__, so a failure report names the check that failed; unlike assert it
// does not depend on NDEBUG.
#define Require(condition) RequireAt(condition, __LINE__)

// Aborting, rather than returning, makes libFuzzer record the input as a crash.
void RequireAt(bool condition, int line) {
    if (!condition) {
        std::fprintf(stderr, "check on line %d failed\n", line);
        std::abort();
    }
}

// The columns that a written line carries for sure, whatever the name and barcodes hold.
bool SameColumns(const GoodRecord& a, const GoodRecord& b) {
    // Only these columns are compared after a round trip; name and barcodes are left out.
    return a.id == b.id && a.isGood == b.isGood && a.price == b.price && a.weightFlag == b.weightFlag &&
           a.paymentKind == b.paymentKind && a.vat == b.vat && a.unit == b.unit && a.markType == b.markType;
}

// Drains the reader item by item and checks what each kind promises. A good is also written back
// in its own format and read again to prove the columns survive.
template <typename Reader> void CheckItems(Reader& reader, bool csv) {
    qint64 lastLine = 0;
    while (std::optional<ExchangeItem> item = reader.Next()) {
        // Line numbers never go backwards and never point past the lines the reader has consumed
        // so far.
        Require(item->line >= lastLine && item->line <= reader.LinesRead());
        lastLine = item->line;
        switch (item->kind) {
        case ItemKind::Error:
            Require(!item->text.isEmpty());
            break;
        case ItemKind::Barcode:
            Require(!item->barcode.barcode.isEmpty() && item->barcode.barcode.size() <= 40);
            break;
        case ItemKind::Command:
            break;
        case ItemKind::Good: {
            const GoodRecord& good = item->good;
            Require(good.name.size() <= 80);
            // Only records with isGood set go on to the price, VAT and round-trip checks.
            if (!good.isGood)
                break;
            Require(good.price && good.price->contains(u'.'));
            // The VAT code must lie in 1..12.
            Require(good.vat && good.vat->toInt() >= 1 && good.vat->toInt() <= 12);
            if (csv) {
                // A good from the CSV reader has a positive id, a price with no minus sign and a
                // unit, so CsvLine has every column it needs.
                Require(good.id > 0 && !good.price->startsWith(u'-') && good.unit.has_value());
                QByteArray line = CsvLine(good, false);
                QBuffer buffer(&line);
                buffer.open(QIODevice::ReadOnly);
                const auto again = ReadCsv(buffer);
                // One written line must read back as exactly one Good with the same columns.
                Require(again.size() == 1 && again[0].kind == ItemKind::Good &&
                        SameColumns(again[0].good, good));
            } else {
                // A single ATOL record is not read alone, so the header lines go first.
                QByteArray file = AtolHeaderLines() + AtolLine(good);
                QBuffer buffer(&file);
                buffer.open(QIODevice::ReadOnly);
                const auto again = ReadAtol(buffer);
                // The header yields one item ahead of the good, which is why the good is at index
                // 1.
                Require(again.size() == 2);
                Require(again[1].kind == ItemKind::Good);
                // A record without a unit is written with an empty field 66, which loads as pieces.
                GoodRecord expected = good;
                if (!expected.unit)
                    expected.unit = 0;
                Require(SameColumns(again[1].good, expected));
                // The ATOL line also carries the parent group and country code, which SameColumns
                // does not compare.
                Require(again[1].good.parentGroup == good.parentGroup &&
                        again[1].good.countryCode == good.countryCode);
            }
            break;
        }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no selector byte, so there is nothing to run.
    if (size == 0) {
        return 0;
    }
    // For example, a first byte of 0x02 picks CSV and 0x03 picks ATOL.
    const bool csv = data[0] % 2 == 0;
    // The selector byte is skipped, so the file is the remaining size - 1 bytes.
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // A small line cap so the fuzzer reaches the overlong-line path.
    if (csv) {
        CsvReader reader(buffer, 256);
        CheckItems(reader, true);
    } else {
        AtolReader reader(buffer, 256);
        CheckItems(reader, false);
    }
    return 0;
}
