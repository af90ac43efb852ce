/*
 * Runs one SQL statement through the Firebird object API and turns its rows into DbValue objects.
 * SetSql stores the text. Prepare, which Open, Execute and Plan call, compiles the statement once
 * per attachment generation and caches the output column layout and the declared input types.
 * BindInput encodes each call's parameters into an input message whose layout comes from a small
 * most-recently-used cache, keyed by value kinds and text length buckets. Open opens a cursor for
 * selects and fetches the first row, and hands any other statement to Execute. FetchRow decodes
 * the output buffer into m_row, which Field reads by index or by upper-cased column name.
 */
#include "platform/firebird/FbQuery.h"

#include "platform/CodePage1251.h"
#include "platform/firebird/FbApi.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace orkal::platform {

using namespace Firebird;

namespace {

// Character set ids as column metadata reports them: NONE and WIN1251 text is decoded as
// Windows-1251, OCTETS stays raw bytes, and any other id is read as UTF-8.
constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetWin1251 = 52;
// Blob segments are written and read in pieces of at most 32 KiB, and ReadBlob's stack buffer has
// this size.
constexpr unsigned kMaxSegment = 32 * 1024;

// A character outside Windows-1251 makes this throw instead of sending a lossy conversion, and the
// message quotes only the first 60 characters of the text.
QByteArray EncodeText(const QString& text) {
    auto bytes = ToCp1251(text);
    if (!bytes)
        throw DbError("Текст содержит символы, которых нет в кодировке Windows-1251: " + text.left(60));
    return *bytes;
}

QString DecodeText(const char* data, unsigned length, unsigned charset) {
    if (charset == kCharsetWin1251 || charset == kCharsetNone)
        return FromCp1251(data, length);
    return QString::fromUtf8(data, length);
}

// Creates a new blob in the transaction, stores its identifier in id and writes the bytes in
// kMaxSegment chunks: 70000 bytes go as 32768, 32768 and 4464. An empty array gives an empty blob.
void WriteBlob(ThrowStatusWrapper* st, IAttachment* att, ITransaction* tra, ISC_QUAD* id,
               const QByteArray& bytes) {
    IBlob* blob = att->createBlob(st, tra, id, 0, nullptr);
    for (qsizetype pos = 0; pos < bytes.size(); pos += kMaxSegment) {
        const unsigned chunk = unsigned(std::min<qsizetype>(kMaxSegment, bytes.size() - pos));
        blob->putSegment(st, chunk, bytes.constData() + pos);
    }
    blob->close(st);
}

// getSegment returns SEGMENT when a segment was larger than the buffer and the rest follows on the
// next call; any result other than OK or SEGMENT ends the loop.
QByteArray ReadBlob(ThrowStatusWrapper* st, IAttachment* att, ITransaction* tra, ISC_QUAD* id) {
    IBlob* blob = att->openBlob(st, tra, id, 0, nullptr);
    QByteArray out;
    char buffer[kMaxSegment];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(st, sizeof buffer, buffer, &got);
        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
            out.append(buffer, got);
        else
            break;
    }
    blob->close(st);
    return out;
}

QDate DecodeDate(ISC_DATE date) {
    unsigned y = 0, m = 0, d = 0;
    fb::Util()->decodeDate(date, &y, &m, &d);
    return QDate(int(y), int(m), int(d));
}

QTime DecodeTime(ISC_TIME time) {
    unsigned h = 0, m = 0, s = 0, frac = 0;
    fb::Util()->decodeTime(time, &h, &m, &s, &frac);
    // decodeTime gives fractions in ten-thousandths of a second, so dividing by 10 gives
    // milliseconds: 12345 becomes 123.
    return QTime(int(h), int(m), int(s), int(frac / 10));
}

} // namespace

// One column of the output message, read once when the statement is prepared: a row is decoded
// without asking the metadata again for every field.
struct OutputColumn {
    unsigned type = 0;
    unsigned subType = 0;
    unsigned length = 0;
    // Byte positions of the value and of its short null indicator inside outBuffer.
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned charset = 0;
    // Decimal scale of an exact numeric, handed on to ScaledInt for the integer types.
    int scale = 0;
};

// An input message layout for one shape of values (their kinds and text lengths rounded up), so a
// statement executed line after line builds its metadata once instead of at every call.
struct InputShape {
    // One kind-and-bucket code per parameter, compared as a whole to find a cached shape.
    std::vector<std::uint32_t> key;
    // Owned by the shape, and released when it is evicted or when the statement is released.
    IMessageMetadata* meta = nullptr;
    std::vector<unsigned> offsets;
    std::vector<unsigned> nullOffsets;
    // Total message length; inBuffer is resized to it for each bind.
    unsigned length = 0;
};

struct FbQuery::Impl {
    IStatement* statement = nullptr;
    std::uint64_t preparedOn = 0; // attachment generation; a new attachment may reuse the old address
    IResultSet* cursor = nullptr;
    // Output layout; outBuffer is sized to its message length, and every fetch or execute writes
    // the row there.
    IMessageMetadata* outMeta = nullptr;
    std::vector<unsigned char> outBuffer;
    std::vector<OutputColumn> columns;
    // The statement's declared input layout, from which every shape is built.
    IMessageMetadata* declaredIn = nullptr;
    // Declared SQL type of each parameter. Its size is the expected parameter count, and a BLOB
    // type sends a text through a blob.
    std::vector<unsigned> declaredTypes;
    std::vector<InputShape> shapes; // the most recently used first
    std::vector<unsigned char> inBuffer;
    // The isc_info_sql_stmt_* type, which Open uses to tell selects from other statements.
    unsigned statementType = 0;

    InputShape& ShapeFor(ThrowStatusWrapper* st, const std::vector<std::uint32_t>& key);
    IMessageMetadata* BindInput(ThrowStatusWrapper* st, IAttachment* att, ITransaction* tra,
                                const std::vector<DbParam>& params);

    // The cursor is not touched here; the destructor and SetSql call Close first. With statement
    // null and preparedOn 0, the next Prepare compiles again.
    void ReleaseStatement() noexcept {
        for (InputShape& shape : shapes)
            shape.meta->release();
        shapes.clear();
        if (declaredIn)
            declaredIn->release();
        declaredIn = nullptr;
        if (outMeta)
            outMeta->release();
        outMeta = nullptr;
        if (statement)
            statement->release();
        statement = nullptr;
        preparedOn = 0;
    }
};

FbQuery::FbQuery(FbDatabase& database) : m_database(database), m_impl(std::make_unique<Impl>()) {}

FbQuery::~FbQuery() {
    Close();
    m_impl->ReleaseStatement();
}

// Setting the same text keeps the prepared statement and any open cursor. New text closes the
// query and drops the statement, so the next Prepare compiles the new SQL.
void FbQuery::SetSql(const QString& sql) {
    if (sql == m_sql)
        return;
    Close();
    m_impl->ReleaseStatement();
    m_sql = sql;
}

bool FbQuery::IsOpen() const {
    return m_impl->cursor != nullptr;
}

// If the cursor fails to close, it is released instead so its reference is not kept. Either way
// the row is cleared and m_eof is set, so a closed query reads as being at its end.
void FbQuery::Close() noexcept {
    if (m_impl->cursor) {
        try {
            fb::Call([&](ThrowStatusWrapper* st) { m_impl->cursor->close(st); });
        } catch (const DbError&) {
            m_impl->cursor->release(); // the transaction already ended
        }
        m_impl->cursor = nullptr;
    }
    m_eof = true;
    m_row.clear();
}

void FbQuery::Prepare() {
    // Connects if needed, then keeps the statement only while it was prepared in the current
    // attachment generation.
    m_database.EnsureConnected();
    if (m_impl->statement && m_impl->preparedOn == m_database.Generation())
        return;
    m_impl->ReleaseStatement();
    const QByteArray sqlBytes = EncodeText(m_sql);
    ITransaction* tra = m_database.ActiveTransaction();
    // Prepares in SQL dialect 3 with metadata prefetched. If any step throws partway, preparedOn
    // stays 0 and the next call starts over.
    fb::Call([&](ThrowStatusWrapper* st) {
        m_impl->statement =
            m_database.Attachment()->prepare(st, tra, unsigned(sqlBytes.size()), sqlBytes.constData(), 3,
                                             IStatement::PREPARE_PREFETCH_METADATA);
        m_impl->statementType = m_impl->statement->getType(st);
        m_impl->outMeta = m_impl->statement->getOutputMetadata(st);
        m_impl->outBuffer.assign(m_impl->outMeta->getMessageLength(st), 0);
        const unsigned count = m_impl->outMeta->getCount(st);
        m_columnNames.clear();
        m_impl->columns.assign(count, OutputColumn());
        for (unsigned i = 0; i < count; ++i) {
            IMessageMetadata* meta = m_impl->outMeta;
            // Aliases are trimmed and upper-cased, so lookups by name ignore case; with duplicate
            // aliases, the first column wins.
            m_columnNames << QString::fromUtf8(meta->getAlias(st, i)).trimmed().toUpper();
            OutputColumn& c = m_impl->columns[i];
            c.type = meta->getType(st, i);
            c.subType = unsigned(meta->getSubType(st, i));
            c.length = meta->getLength(st, i);
            c.offset = meta->getOffset(st, i);
            c.nullOffset = meta->getNullOffset(st, i);
            c.charset = meta->getCharSet(st, i);
            c.scale = meta->getScale(st, i);
        }
        m_impl->declaredIn = m_impl->statement->getInputMetadata(st);
        const unsigned inputs = m_impl->declaredIn->getCount(st);
        m_impl->declaredTypes.resize(inputs);
        for (unsigned i = 0; i < inputs; ++i)
            m_impl->declaredTypes[i] = m_impl->declaredIn->getType(st, i);
        // Only a statement whose descriptions were all read counts as prepared.
        m_impl->preparedOn = m_database.Generation();
    });
}

namespace {

// What a value asks of its input field: the kind in the top four bits, a text's length bucket below.
enum ParamKind : std::uint32_t {
    kNullParam,
    kIntParam,
    kDoubleParam,
    // A key packs the kind into the top bits and the text bucket below: a 40-byte text is (3 <<
    // 28) | 64.
    kTextParam,
    kBlobParam,
    kDateParam,
    kTimeParam,
    kStampParam
};
constexpr std::uint32_t kKindShift = 28;
// At most eight layouts are kept per statement; building a ninth releases the least recently used
// one.
constexpr unsigned kMaxShapes = 8;
// Largest VARCHAR length a text field is given here; no bucket is larger.
constexpr unsigned kMaxVarying = 32765;

// Lengths rounded up to a power of two, so that the lines of a file share a few layouts. A text
// too long for any field keeps its length and the engine refuses it.
std::uint32_t TextBucket(qsizetype length) {
    // Examples: 5 bytes gives 16, 40 gives 64, 20000 rounds to 32768 and is clipped to 32765, and
    // 40000 stays 40000.
    if (length <= 16)
        return 16;
    if (length > kMaxVarying)
        return std::uint32_t(length);
    return std::min<std::uint32_t>(std::bit_ceil(std::uint32_t(length)), kMaxVarying);
}

std::uint32_t KindOf(const std::uint32_t key) {
    return key >> kKindShift;
}

// Releases a metadata builder however its use ends.
struct BuilderGuard {
    IMetadataBuilder* builder;
    ~BuilderGuard() { builder->release(); }
};

} // namespace

// The layout for these kinds of values, built on its first use and kept while the statement lives.
InputShape& FbQuery::Impl::ShapeFor(ThrowStatusWrapper* st, const std::vector<std::uint32_t>& key) {
    // A hit is rotated to the front, which keeps shapes in most-recently-used order, so eviction
    // removes the back.
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (shapes[i].key == key) {
            std::rotate(shapes.begin(), shapes.begin() + qsizetype(i), shapes.begin() + qsizetype(i) + 1);
            return shapes.front();
        }
    }
    InputShape shape;
    shape.key = key;
    {
        // The build starts from the declared input layout, so any field the switch leaves alone
        // keeps its declared type, length and charset.
        BuilderGuard guard{declaredIn->getBuilder(st)};
        IMetadataBuilder* builder = guard.builder;
        for (unsigned i = 0; i < key.size(); ++i) {
            switch (KindOf(key[i])) {
            case kIntParam:
                builder->setType(st, i, SQL_INT64);
                builder->setLength(st, i, sizeof(ISC_INT64));
                builder->setScale(st, i, 0);
                break;
            case kDoubleParam:
                builder->setType(st, i, SQL_DOUBLE);
                builder->setLength(st, i, sizeof(double));
                builder->setScale(st, i, 0);
                break;
            case kTextParam:
                builder->setType(st, i, SQL_VARYING);
                // The low 28 bits of the key hold the bucket, so a 40-byte text gets a VARCHAR(64)
                // field in WIN1251.
                builder->setLength(st, i, key[i] & ((1u << kKindShift) - 1));
                builder->setCharSet(st, i, kCharsetWin1251);
                break;
            case kDateParam:
                builder->setType(st, i, SQL_TYPE_DATE);
                builder->setLength(st, i, sizeof(ISC_DATE));
                break;
            case kTimeParam:
                builder->setType(st, i, SQL_TYPE_TIME);
                builder->setLength(st, i, sizeof(ISC_TIME));
                break;
            case kStampParam:
                builder->setType(st, i, SQL_TIMESTAMP);
                builder->setLength(st, i, sizeof(ISC_TIMESTAMP));
                break;
            default: // a null or a text for a blob keeps the declared field
                break;
            }
        }
        // The guard releases the builder at the closing brace whether getMetadata succeeds or
        // throws; the metadata it returns lives on with the shape.
        shape.meta = builder->getMetadata(st);
    }
    // Offsets are read once here, so later binds with the same shape write values without asking
    // the metadata again.
    shape.length = shape.meta->getMessageLength(st);
    for (unsigned i = 0; i < key.size(); ++i) {
        shape.offsets.push_back(shape.meta->getOffset(st, i));
        shape.nullOffsets.push_back(shape.meta->getNullOffset(st, i));
    }
    if (shapes.size() >= kMaxShapes) {
        shapes.back().meta->release();
        shapes.pop_back();
    }
    shapes.insert(shapes.begin(), std::move(shape));
    return shapes.front();
}

// Fills the input buffer with the values; returns its metadata (owned by the statement), or null
// when the statement takes no parameters.
IMessageMetadata* FbQuery::Impl::BindInput(ThrowStatusWrapper* st, IAttachment* att, ITransaction* tra,
                                           const std::vector<DbParam>& params) {
    // The count is checked against the declared parameters first, so a mismatch fails before any
    // text is encoded or any blob is written.
    const std::size_t count = declaredTypes.size();
    if (count != params.size())
        throw DbError(QString("Оператор ждёт параметров: %1, передано: %2").arg(count).arg(params.size()));
    if (count == 0)
        return nullptr;
    // The first pass encodes texts because their byte length chooses the bucket and so the shape;
    // the second pass copies the same bytes.
    std::vector<QByteArray> texts(count);
    std::vector<std::uint32_t> key(count, kNullParam);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& v = params[i].Value();
        if (std::holds_alternative<std::int64_t>(v)) {
            key[i] = kIntParam << kKindShift;
        } else if (std::holds_alternative<double>(v)) {
            key[i] = kDoubleParam << kKindShift;
        } else if (const auto* s = std::get_if<QString>(&v)) {
            texts[i] = EncodeText(*s);
            // A text bound to a declared BLOB parameter is written as a blob instead of a VARCHAR.
            key[i] = declaredTypes[i] == SQL_BLOB ? kBlobParam << kKindShift
                                                  : (kTextParam << kKindShift) | TextBucket(texts[i].size());
        } else if (std::holds_alternative<QDate>(v)) {
            key[i] = kDateParam << kKindShift;
        } else if (std::holds_alternative<QTime>(v)) {
            key[i] = kTimeParam << kKindShift;
        } else if (std::holds_alternative<QDateTime>(v)) {
            key[i] = kStampParam << kKindShift;
        }
    }
    const InputShape& shape = ShapeFor(st, key);
    // The buffer is zero-filled, so any field that gets no value below is sent as zeros.
    inBuffer.assign(shape.length, 0);
    IUtil* util = fb::Util();
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char* field = inBuffer.data() + shape.offsets[i];
        auto* nullFlag = reinterpret_cast<short*>(inBuffer.data() + shape.nullOffsets[i]);
        const auto& v = params[i].Value();
        *nullFlag = params[i].IsNull() ? -1 : 0;
        if (const auto* n = std::get_if<std::int64_t>(&v)) {
            std::memcpy(field, n, sizeof *n);
        } else if (const auto* d = std::get_if<double>(&v)) {
            std::memcpy(field, d, sizeof *d);
        } else if (std::holds_alternative<QString>(v)) {
            if (KindOf(key[i]) == kBlobParam) {
                // The blob is created in the same transaction, and its identifier is written
                // straight into the message field.
                WriteBlob(st, att, tra, reinterpret_cast<ISC_QUAD*>(field), texts[i]);
            } else {
                // A VARCHAR field is a 2-byte length followed by the bytes.
                const auto len = static_cast<unsigned short>(texts[i].size());
                std::memcpy(field, &len, sizeof len);
                std::memcpy(field + sizeof len, texts[i].constData(), len);
            }
        } else if (const auto* date = std::get_if<QDate>(&v)) {
            const ISC_DATE encoded = util->encodeDate(date->year(), date->month(), date->day());
            std::memcpy(field, &encoded, sizeof encoded);
        } else if (const auto* time = std::get_if<QTime>(&v)) {
            // Milliseconds times 10 gives the engine's ten-thousandths: 123 ms becomes 1230.
            const ISC_TIME encoded =
                util->encodeTime(time->hour(), time->minute(), time->second(), time->msec() * 10);
            std::memcpy(field, &encoded, sizeof encoded);
        } else if (const auto* stamp = std::get_if<QDateTime>(&v)) {
            ISC_TIMESTAMP encoded;
            const QDate d = stamp->date();
            const QTime t = stamp->time();
            encoded.timestamp_date = util->encodeDate(d.year(), d.month(), d.day());
            encoded.timestamp_time = util->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
            std::memcpy(field, &encoded, sizeof encoded);
        }
    }
    return shape.meta;
}

void FbQuery::Open(const std::vector<DbParam>& params) {
    Close();
    Prepare();
    const auto type = m_impl->statementType;
    // Statements other than selects are handed to Execute. A select fetches its first row right
    // away, so m_eof and the current row are valid when Open returns.
    if (type != isc_info_sql_stmt_select && type != isc_info_sql_stmt_select_for_upd) {
        Execute(params);
        return;
    }
    ITransaction* tra = m_database.ActiveTransaction();
    fb::Call([&](ThrowStatusWrapper* st) {
        IMessageMetadata* in = m_impl->BindInput(st, m_database.Attachment(), tra, params);
        m_impl->cursor = m_impl->statement->openCursor(st, tra, in, in ? m_impl->inBuffer.data() : nullptr,
                                                       m_impl->outMeta, 0);
    });
    Next();
}

void FbQuery::Next() {
    if (!m_impl->cursor) {
        m_eof = true;
        return;
    }
    const int rc = fb::Call(
        [&](ThrowStatusWrapper* st) { return m_impl->cursor->fetchNext(st, m_impl->outBuffer.data()); });
    // Only RESULT_OK means a row was fetched; any other result ends the rows and clears m_row.
    m_eof = rc != IStatus::RESULT_OK;
    if (m_eof)
        m_row.clear();
    else
        FetchRow();
}

void FbQuery::Execute(const std::vector<DbParam>& params) {
    Close();
    Prepare();
    ITransaction* tra = m_database.ActiveTransaction();
    // With output columns, execute writes a single row into outBuffer, which is decoded at once
    // and made current. No cursor is opened, so a later Next sets m_eof.
    const bool hasOutput = !m_columnNames.isEmpty();
    fb::Call([&](ThrowStatusWrapper* st) {
        IMessageMetadata* in = m_impl->BindInput(st, m_database.Attachment(), tra, params);
        m_impl->statement->execute(st, tra, in, in ? m_impl->inBuffer.data() : nullptr,
                                   hasOutput ? m_impl->outMeta : nullptr,
                                   hasOutput ? m_impl->outBuffer.data() : nullptr);
    });
    if (hasOutput) {
        FetchRow();
        m_eof = false;
    }
}

// The count refers to the last execution of the prepared statement; it is 0 when nothing is
// prepared.
int FbQuery::RowsAffected() {
    if (!m_impl->statement)
        return 0;
    return int(fb::Call([&](ThrowStatusWrapper* st) { return m_impl->statement->getAffectedRecords(st); }));
}

// Rebuilds m_row from outBuffer. A column whose null indicator is nonzero, or whose type reaches
// the default case, stays a default DbValue.
void FbQuery::FetchRow() {
    ITransaction* tra = m_database.ActiveTransaction();
    IAttachment* att = m_database.Attachment();
    fb::Call([&](ThrowStatusWrapper* st) {
        const std::vector<OutputColumn>& columns = m_impl->columns;
        const auto count = unsigned(columns.size());
        m_row.assign(count, DbValue());
        const unsigned char* buf = m_impl->outBuffer.data();
        for (unsigned i = 0; i < count; ++i) {
            const OutputColumn& column = columns[i];
            if (*reinterpret_cast<const short*>(buf + column.nullOffset))
                continue;
            const unsigned char* p = buf + column.offset;
            const int scale = column.scale;
            const unsigned charset = column.charset;
            DbValue::Storage value;
            switch (column.type) {
            case SQL_TEXT: {
                // A CHAR value is read at its full declared length, so any padding the engine adds
                // is kept.
                const unsigned len = column.length;
                if (charset == kCharsetOctets)
                    value = QByteArray(reinterpret_cast<const char*>(p), len);
                else
                    value = DecodeText(reinterpret_cast<const char*>(p), len, charset);
                break;
            }
            case SQL_VARYING: {
                unsigned short len;
                std::memcpy(&len, p, sizeof len);
                const char* data = reinterpret_cast<const char*>(p + sizeof len);
                if (charset == kCharsetOctets)
                    value = QByteArray(data, len);
                else
                    value = DecodeText(data, len, charset);
                break;
            }
            case SQL_SHORT: {
                short v;
                std::memcpy(&v, p, sizeof v);
                // Integers keep their scale: a raw 1234 with scale -2 is the stored form of 12.34.
                value = ScaledInt{v, scale};
                break;
            }
            case SQL_LONG: {
                ISC_LONG v;
                std::memcpy(&v, p, sizeof v);
                value = ScaledInt{v, scale};
                break;
            }
            case SQL_INT64: {
                ISC_INT64 v;
                std::memcpy(&v, p, sizeof v);
                value = ScaledInt{v, scale};
                break;
            }
            case SQL_FLOAT: {
                float v;
                std::memcpy(&v, p, sizeof v);
                value = double(v);
                break;
            }
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                double v;
                std::memcpy(&v, p, sizeof v);
                value = v;
                break;
            }
            case SQL_TYPE_DATE: {
                ISC_DATE v;
                std::memcpy(&v, p, sizeof v);
                value = DecodeDate(v);
                break;
            }
            case SQL_TYPE_TIME: {
                ISC_TIME v;
                std::memcpy(&v, p, sizeof v);
                value = DecodeTime(v);
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP v;
                std::memcpy(&v, p, sizeof v);
                value = QDateTime(DecodeDate(v.timestamp_date), DecodeTime(v.timestamp_time));
                break;
            }
            case SQL_BOOLEAN:
                value = *p != 0;
                break;
            case SQL_BLOB: {
                ISC_QUAD id;
                std::memcpy(&id, p, sizeof id);
                // The whole blob is read during the fetch, in the active transaction. Sub-type 1
                // (text) is decoded with the column's charset, and any other sub-type is returned
                // as bytes.
                const QByteArray bytes = ReadBlob(st, att, tra, &id);
                if (column.subType == 1)
                    value = DecodeText(bytes.constData(), unsigned(bytes.size()), charset);
                else
                    value = bytes;
                break;
            }
            default:
                break;
            }
            m_row[i] = DbValue(std::move(value));
        }
    });
}

const DbValue& FbQuery::Field(int index) const {
    // When no row is current, m_row is empty, so every index throws.
    if (index < 0 || index >= int(m_row.size()))
        throw DbError(QString("Нет поля с номером %1 в текущей строке").arg(index));
    return m_row[index];
}

bool FbQuery::HasField(const QString& name) const {
    return m_columnNames.contains(name.toUpper());
}

const DbValue& FbQuery::Field(const QString& name) const {
    // The name is upper-cased to match the stored aliases, and the first column with that alias is
    // returned.
    const qsizetype index = m_columnNames.indexOf(name.toUpper());
    if (index < 0)
        throw DbError("Поле не найдено: " + name);
    return Field(int(index));
}

QString FbQuery::Plan() {
    // Prepares the statement if needed but neither opens nor executes it; an empty string means
    // the engine returned no plan.
    Prepare();
    return fb::Call([&](ThrowStatusWrapper* st) {
        const char* plan = m_impl->statement->getPlan(st, false);
        return QString::fromUtf8(plan ? plan : "").trimmed();
    });
}

} // namespace orkal::platform
