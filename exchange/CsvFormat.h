#pragma once

#include "exchange/GoodRecord.h"
#include "exchange/LineSource.h"

#include <QByteArray>
#include <optional>
#include <span>
#include <vector>

class QIODevice;

namespace orkal::exchange {

// The VAT rate number of an import text, "-1" when it is not recognised.
QString VatNumberFromImport(const QString& text);

// Reads the semicolon-separated goods file a line at a time. Each good becomes an item of kind
// Good; a line that breaks a field rule becomes an Error with the message to show, and reading
// goes on (a load stops at the first one). Lines of only ";" and blanks and the header on line 1
// give no item but count in LinesRead().
class CsvReader {
public:
    explicit CsvReader(QIODevice& device, qsizetype maxLineBytes = kMaxLineBytes);
    std::optional<ExchangeItem> Next();
    qint64 LinesRead() const { return m_source.LinesRead(); }
    TextEncoding Encoding() const { return m_source.Encoding(); }

private:
    LineSource m_source;
    bool m_done = false;
};

std::vector<ExchangeItem> ReadCsv(QIODevice& device);

// The header line and the empty line after it, CR LF ended, in Windows-1251.
QByteArray CsvHeaderLines();
// One good as a line (CR LF ended, Windows-1251). numbersToText writes kinds, weight, unit, mark
// type and VAT as words rather than numbers. Barcodes are written in ascending order.
QByteArray CsvLine(const GoodRecord& good, bool numbersToText);

struct CsvWriteOptions {
    bool header = true;
    bool numbersToText = true;
};
// False when the device refused a write.
bool WriteCsv(QIODevice& device, std::span<const GoodRecord> goods, CsvWriteOptions options = {});

} // namespace orkal::exchange
