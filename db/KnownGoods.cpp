/*
 * Keeps a fingerprint of each catalogue row and of each good's set of barcodes, so a caller can
 * tell whether the values it is about to write are already stored. The constructor reads GOODS,
 * with the columns asked for, and GOODS_BARCODE once. Prints built from the values to be bound are
 * then compared with the stored ones, and the store and clear methods keep both maps in step with
 * what the caller writes. Stored and bound values go through the same Encoding, so equal values
 * give equal prints.
 */
#include "db/KnownGoods.h"

#include "platform/firebird/FbQuery.h"

#include <algorithm>
#include <cstring>

namespace orkal::db {

using platform::DbParam;
using platform::DbValue;
using platform::FbQuery;

namespace {

// Values taken as they would be stored: a null, a whole number or a text, each tagged, so that a
// text "1" and a number 1 differ. Anything else never matches a bound value. Each 64-bit word is
// folded in through a bijective mix, without building the encoding in memory.
class Encoding {
public:
    void Add(const DbParam& param) {
        const auto& v = param.Value();
        // Integers and texts produce the same words here as in Add(DbValue), so a bound value
        // prints like its stored form; '?' marks any other kind.
        if (param.IsNull())
            Word('N');
        else if (const auto* n = std::get_if<std::int64_t>(&v))
            AddInt(*n);
        else if (const auto* s = std::get_if<QString>(&v))
            AddText(*s);
        else
            Word('?');
    }
    void Add(const DbValue& value) {
        const auto& v = value.Raw();
        if (value.IsNull())
            Word('N');
        else if (const auto* n = std::get_if<platform::ScaledInt>(&v); n && n->scale == 0)
            AddInt(n->value);
        else if (const auto* s = std::get_if<QString>(&v))
            AddText(*s);
        else
            Word('!'); // no bound value gives this
    }
    // Mixing in the word count separates encodings that differ only in how many words they hold.
    quint64 Print() const { return Mix(m_state ^ m_words); }

    // Each step is an addition, a xor-shift or a multiplication by an odd constant, and each of
    // these can be undone on 64-bit words.
    static quint64 Mix(quint64 x) { // spreads the bits, so sums of prints stay apart
        x += 0x9e3779b97f4a7c15ULL;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    }

private:
    void Word(quint64 w) {
        m_state = Mix(m_state ^ w);
        ++m_words;
    }
    void AddInt(std::int64_t n) {
        Word('I');
        Word(quint64(n));
    }
    // The length first, then the UTF-16 units four to a word, the last word padded with zeros.
    void AddText(const QString& s) {
        // Example: "abcde" gives the length word, then a word for "abcd" and one for "e" padded
        // with three zero units.
        Word((quint64('T') << 56) | quint64(s.size()));
        const QChar* units = s.constData();
        for (qsizetype i = 0; i < s.size(); i += 4) {
            quint64 w = 0;
            std::memcpy(&w, units + i, std::size_t(std::min<qsizetype>(4, s.size() - i)) * sizeof(QChar));
            Word(w);
        }
    }
    quint64 m_state = 0;
    quint64 m_words = 0;
};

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
        // A second row with the same id keeps the later values but marks the print unknown, so
        // RowHolds never reports a match for that id.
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
        // Prints are summed with 64-bit wraparound, so a good's print does not depend on the order
        // of its rows; the count is compared as well.
        set.print += e.Print();
        ++set.count;
    }
    q.Close();
}

quint64 KnownGoods::RowPrint(const std::vector<DbParam>& values) {
    Encoding e;
    for (const DbParam& value : values)
        e.Add(value);
    return e.Print();
}

KnownGoods::BarcodeSet KnownGoods::BarcodeSetOf(const std::vector<QString>& barcodes,
                                                const std::optional<QString>& coefficient) {
    // Every barcode gets the same coefficient, as one barcode and coefficient pair encoded the
    // same way the constructor encodes a stored pair, so equal pairs give equal prints.
    BarcodeSet set;
    for (const QString& barcode : barcodes)
        set.print += BarcodePrint(barcode, coefficient);
    set.count = int(barcodes.size());
    return set;
}

KnownGood KnownGoods::Find(int id) const {
    const auto found = m_rows.constFind(id);
    // An unknown id gives a default KnownGood.
    return found == m_rows.cend() ? KnownGood() : found->good;
}

bool KnownGoods::RowHolds(int id, quint64 rowPrint) const {
    const auto found = m_rows.constFind(id);
    return found != m_rows.cend() && found->printKnown && found->print == rowPrint;
}

void KnownGoods::StoreRow(int id, bool isGroup, std::optional<int> parentGroup, quint64 rowPrint) {
    m_rows.insert(id, {{true, isGroup, parentGroup}, rowPrint, true});
}

void KnownGoods::ClearGoods() {
    m_rows.clear();
}

bool KnownGoods::HasBarcodes(int id) const {
    // value() gives a default set for an unknown id, so HasBarcodes is then false.
    return m_barcodes.value(id).count > 0;
}

bool KnownGoods::BarcodesAre(int id, const BarcodeSet& barcodes) const {
    const BarcodeSet known = m_barcodes.value(id);
    return known.count == barcodes.count && known.print == barcodes.print;
}

void KnownGoods::SetBarcodes(int id, const BarcodeSet& barcodes) {
    // An empty set is removed instead of stored, so HasBarcodes turns false.
    if (barcodes.count == 0)
        m_barcodes.remove(id);
    else
        m_barcodes.insert(id, barcodes);
}

void KnownGoods::AddBarcode(int id, const QString& barcode, const std::optional<QString>& coefficient) {
    // operator[] creates the entry for a good with no barcodes yet; the new print joins the sum as
    // it does in the constructor.
    BarcodeSet& set = m_barcodes[id];
    set.print += BarcodePrint(barcode, coefficient);
    ++set.count;
}

void KnownGoods::ClearBarcodes() {
    m_barcodes.clear();
}

} // namespace orkal::db
