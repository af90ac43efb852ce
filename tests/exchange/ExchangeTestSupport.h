/*
 * Test helpers that wrap a byte array in a read-only QBuffer and run the whole-file CSV or ATOL
 * reader over it. A Windows-1251 encoder is included so tests can build input the way such files
 * hold Russian text.
 */
#pragma once

#include "exchange/AtolFormat.h"
#include "exchange/CsvFormat.h"
#include "platform/CodePage1251.h"

#include <QBuffer>
#include <vector>

namespace orkal::exchange::testing {

inline QByteArray Cp1251(const QString& text) {
    // value() takes the encoding for granted, so tests must only pass text that Windows-1251 can
    // hold.
    return platform::ToCp1251(text).value();
}

inline std::vector<ExchangeItem> CsvItems(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadCsv(buffer);
}

inline std::vector<ExchangeItem> AtolItems(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadAtol(buffer);
}

} // namespace orkal::exchange::testing
