#include "db/KnownGoods.h"

#include "platform/firebird/FbQuery.h"

namespace orkal::db {

using platform::DbParam;
using platform::DbValue;
using platform::FbQuery;

namespace {

// Values encoded as they would be stored: a null, a whole number or a text, each tagged, so that a
// text "1" and a number 1 differ. Anything else never matches a bound value.
class Encoding {
public:
    void Add(const DbParam& param) {
        const auto& v = param.Value();
        if (param.IsNull())
            m_bytes.append('N');
        else if (const auto* n = std::get_if<std::int64_t>(&v))
            AddInt(*n);
        else if (const auto* s = std::get_if<QString>(&v))
            AddText(*s);
        else
            m_bytes.append('?').append(QByteArray::number(m_bytes.size()));
    }
    void Add(const DbValue& value) {
        const auto& v = value.Raw();
        if (value.IsNull())
            m_bytes.append('N');
        else if (const auto* n = std::get_if<platform::ScaledInt>(&v); n && n->scale == 0)
            AddInt(n->value);
        else if (const auto* s = std::get_if<QString>(&v))
            AddText(*s);
        else
            m_bytes.append('!'); // no bound value encodes so
    }
    quint64 Print() const { return Mix(qHash(m_bytes, 0)); }

    static quint64 Mix(quint64 x) { // spreads the bits, so sums of prints stay apart
        x += 0x9e3779b97f4a7c15ULL;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    }

private:
    void AddInt(std::int64_t n) { m_bytes.append('I').append(QByteArray::number(n)).append(';'); }
    void AddText(const QString& s) {
        m_bytes.append('T').append(QByteArray::number(s.size())).append(':');
        m_bytes.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    }
    QByteArray m_bytes;
};

quint64 PrintOf(const std::vector<DbParam>& values) {
    Encoding e;
    for (const DbParam& value : values)
        e.Add(value);
    return e.Print();
}

quint64 BarcodePrint(const QString& barcode, const std::optional<QString>& coefficient) {
    Encoding e;
    e.Add(DbParam(barcode));
    e.Add(coefficient ? DbParam(*coefficient) : DbParam());
    return e.Print();
}

std::optional<int> IntOf(const DbValue& value) {
    return value.IsNull() ? std::nullopt : std::optional<int>(value.AsInt());
}

} // namespace

KnownGoods::KnownGoods(platform::FbDatabase& db, const QStringList& columns) {
    FbQuery q(db);
    q.SetSql("SELECT GOOD_ID, GOOD_ISGOOD, GOOD_PARENTGROUP, " + columns.join(", ") + " FROM GOODS");
    for (q.Open(); !q.Eof(); q.Next()) {
        const int id = q.Field(0).AsInt();
        Encoding e;
        for (int i = 0; i < columns.size(); ++i)
            e.Add(q.Field(3 + i));
        const bool twice = m_rows.contains(id);
        m_rows.insert(
            id,
            {{true, !q.Field(1).IsNull() && q.Field(1).AsInt() == 0, IntOf(q.Field(2))}, e.Print(), !twice});
    }
    q.Close();
    q.SetSql("SELECT GOOD_ID, GOOD_BARCODE, BARCODE_COEFF FROM GOODS_BARCODE");
    for (q.Open(); !q.Eof(); q.Next()) {
        BarcodeSet& set = m_barcodes[q.Field(0).AsInt()];
        Encoding e;
        e.Add(q.Field(1));
        e.Add(q.Field(2));
        set.print += e.Print();
        ++set.count;
    }
    q.Close();
}

KnownGood KnownGoods::Find(int id) const {
    const auto found = m_rows.constFind(id);
    return found == m_rows.cend() ? KnownGood() : found->good;
}

bool KnownGoods::RowHolds(int id, const std::vector<DbParam>& values) const {
    const auto found = m_rows.constFind(id);
    return found != m_rows.cend() && found->printKnown && found->print == PrintOf(values);
}

void KnownGoods::StoreRow(int id, bool isGroup, std::optional<int> parentGroup,
                          const std::vector<DbParam>& values) {
    m_rows.insert(id, {{true, isGroup, parentGroup}, PrintOf(values), true});
}

void KnownGoods::ClearGoods() {
    m_rows.clear();
}

bool KnownGoods::HasBarcodes(int id) const {
    return m_barcodes.value(id).count > 0;
}

bool KnownGoods::BarcodesAre(int id, const std::vector<QString>& barcodes,
                             const std::optional<QString>& coefficient) const {
    const BarcodeSet known = m_barcodes.value(id);
    if (known.count != int(barcodes.size()))
        return false;
    quint64 print = 0;
    for (const QString& barcode : barcodes)
        print += BarcodePrint(barcode, coefficient);
    return print == known.print;
}

void KnownGoods::SetBarcodes(int id, const std::vector<QString>& barcodes,
                             const std::optional<QString>& coefficient) {
    BarcodeSet set;
    for (const QString& barcode : barcodes)
        set.print += BarcodePrint(barcode, coefficient);
    set.count = int(barcodes.size());
    if (set.count == 0)
        m_barcodes.remove(id);
    else
        m_barcodes.insert(id, set);
}

void KnownGoods::AddBarcode(int id, const QString& barcode, const std::optional<QString>& coefficient) {
    BarcodeSet& set = m_barcodes[id];
    set.print += BarcodePrint(barcode, coefficient);
    ++set.count;
}

void KnownGoods::ClearBarcodes() {
    m_barcodes.clear();
}

} // namespace orkal::db
