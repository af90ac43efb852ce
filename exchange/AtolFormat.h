#pragma once

#include "exchange/GoodRecord.h"
#include "exchange/LineSource.h"

#include <QByteArray>
#include <optional>
#include <span>
#include <vector>

class QIODevice;

namespace orkal::exchange {

// Reads the ATOL goods exchange file a line at a time: the signature and status lines, then
// commands and the records they govern. Empty lines and "//" comments give no item.
// - A wrong signature or status, or a file without a significant line, gives one Error and ends.
// - A command line gives a Command item; a record line under "$$$DELETEALLWARES" or
//   "$$$DELETEALLBARCODES" gives that command again with repeated set.
// - Goods records (before any command and under the quantity commands) give Good items, groups
//   included; a record that breaks a field rule gives an Error and reading goes on (a load stops at
//   the first one).
// - Barcode records give Barcode items; a line without a barcode or with a code that is not a
//   number gives nothing.
// - Lines under any other command give nothing.
class AtolReader {
public:
    explicit AtolReader(QIODevice& device, qsizetype maxLineBytes = kMaxLineBytes);
    std::optional<ExchangeItem> Next();
    qint64 LinesRead() const { return m_source.LinesRead(); }
    int GoodsRead() const { return m_goodsRead; } // goods and groups given so far
    TextEncoding Encoding() const { return m_source.Encoding(); }

private:
    enum class Stage { Signature, Status, Body, Done };
    enum class Mode { Goods, Barcodes, DeleteWares, DeleteBarcodes, Ignore };

    std::optional<ExchangeItem> Body(const LineSource::Line& line, const QString& trimmed);

    LineSource m_source;
    Stage m_stage = Stage::Signature;
    Mode m_mode = Mode::Goods;
    AtolCommand m_command = AtolCommand::Other;
    int m_goodsRead = 0;
};

std::vector<ExchangeItem> ReadAtol(QIODevice& device);

// The command of a "$$$" line (trimmed, any case); Other for any line that names none of them.
AtolCommand AtolCommandOf(const QString& line);

// "##@@&&", "#", an empty line and "$$$ADDQUANTITY", CR LF ended.
QByteArray AtolHeaderLines();
// One good or group as its 66 fields, each followed by ";", CR LF ended, in Windows-1251.
QByteArray AtolLine(const GoodRecord& good);
// The header and the records in the order given (the catalogue writes groups first). False when
// the device refused a write.
bool WriteAtol(QIODevice& device, std::span<const GoodRecord> records);

// The unit in field 66 is the position in the unit table: 0 "шт", 1 "г", 2 "кг", … 23 "иные".
std::optional<int> UnitOfAtolPosition(int position);
std::optional<int> AtolPositionOfUnit(int unit);

} // namespace orkal::exchange
