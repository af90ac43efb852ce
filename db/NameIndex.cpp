#include "db/NameIndex.h"

#include "platform/CodePage1251.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace orkal::db {

namespace {

constexpr int kPriceWidth = 15;

// Built once from the code page itself, so the key and the typed filter upper-case alike.
const std::array<unsigned char, 256>& UpperTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c) {
            t[c] = static_cast<unsigned char>(c);
            const char byte = static_cast<char>(c);
            const QString upper = platform::FromCp1251(&byte, 1).toUpper();
            if (upper.size() != 1)
                continue;
            const auto encoded = platform::ToCp1251(upper);
            if (encoded && encoded->size() == 1)
                t[c] = static_cast<unsigned char>(encoded->at(0));
        }
        return t;
    }();
    return table;
}

// Compares as a blank-padded CHAR comparison does: the shorter text counts as if filled with blanks.
int PadSpaceCompare(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    if (const int c = common ? std::memcmp(a.data(), b.data(), common) : 0; c != 0)
        return c;
    const std::string_view rest = a.size() > common ? a.substr(common) : b.substr(common);
    const int sign = a.size() > common ? 1 : -1;
    for (char ch : rest) {
        const auto u = static_cast<unsigned char>(ch);
        if (u != ' ')
            return u > ' ' ? sign : -sign;
    }
    return 0;
}

// LPAD(price, 15, '0'): cut to 15, or zeros in front.
std::string NormalPrice(std::string_view price) {
    if (price.size() >= kPriceWidth)
        return std::string(price.substr(0, kPriceWidth));
    return std::string(kPriceWidth - price.size(), '0') + std::string(price);
}

// Both NULL-first texts compared; 0 when equal.
int CompareNullable(bool aNull, std::string_view a, bool bNull, std::string_view b) {
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    return PadSpaceCompare(a, b);
}

std::string_view View(const std::optional<QByteArray>& text) {
    return text ? std::string_view(text->constData(), std::size_t(text->size())) : std::string_view();
}

} // namespace

unsigned char UpperCp1251(unsigned char c) {
    return UpperTable()[c];
}

std::optional<QByteArray> NameFilterKey(const QString& text) {
    auto bytes = platform::ToCp1251(text.trimmed().toUpper());
    if (!bytes)
        return std::nullopt;
    for (char& c : *bytes)
        c = static_cast<char>(UpperCp1251(static_cast<unsigned char>(c)));
    return bytes;
}

bool NameOrderLess(const NameIndexRow& a, const NameIndexRow& b) {
    if (const int c = CompareNullable(!a.name, View(a.name), !b.name, View(b.name)); c != 0)
        return c < 0;
    const int c = CompareNullable(!a.price, a.price ? NormalPrice(View(a.price)) : std::string(), !b.price,
                                  b.price ? NormalPrice(View(b.price)) : std::string());
    if (c != 0)
        return c < 0;
    return a.id < b.id;
}

NameIndex::NameIndex(std::vector<NameIndexRow> rows) {
    Build(rows);
}

void NameIndex::Build(std::vector<NameIndexRow>& rows) {
    std::sort(rows.begin(), rows.end(), NameOrderLess);
    std::size_t bytes = 0;
    for (const NameIndexRow& r : rows)
        bytes += (r.name ? std::min<std::size_t>(r.name->size(), 0xFFFF) : 0) + 1;
    m_entries.clear();
    m_entries.reserve(rows.size());
    m_starts.clear();
    m_starts.reserve(rows.size());
    m_names.clear();
    m_names.reserve(bytes);
    m_keys.clear();
    m_keys.reserve(bytes);
    for (const NameIndexRow& r : rows) {
        Entry e{};
        e.id = r.id;
        e.group = r.group;
        e.offset = std::uint32_t(m_names.size());
        const std::string_view name = View(r.name).substr(0, 0xFFFF);
        e.length = std::uint16_t(name.size());
        e.flags = std::uint8_t((r.name ? 0 : kNameNull) | (r.price ? 0 : kPriceNull));
        const std::string_view price = View(r.price).substr(0, kPriceWidth);
        e.priceLength = std::uint8_t(price.size());
        std::memcpy(e.price, price.data(), price.size());
        m_names.append(name);
        for (char c : name)
            m_keys.push_back(static_cast<char>(UpperCp1251(static_cast<unsigned char>(c))));
        // A separator no key can hold keeps a hit from running into the next name.
        m_names.push_back('\0');
        m_keys.push_back('\0');
        m_starts.push_back(e.offset);
        m_entries.push_back(e);
    }
    m_byKey.resize(m_entries.size());
    std::iota(m_byKey.begin(), m_byKey.end(), 0u);
    std::stable_sort(m_byKey.begin(), m_byKey.end(), [this](std::uint32_t a, std::uint32_t b) {
        return KeyOf(m_entries[a]) < KeyOf(m_entries[b]);
    });
}

std::vector<int> NameIndex::Search(const NameQuery& query) const {
    std::vector<int> ids;
    const auto key = NameFilterKey(query.text);
    if (!key || key->contains('\0'))
        return ids;
    const std::string_view needle(key->constData(), std::size_t(key->size()));
    auto inGroup = [&](const Entry& e) { return !query.group || e.group == *query.group; };

    if (needle.empty()) {
        for (const Entry& e : m_entries)
            if (inGroup(e))
                ids.push_back(e.id);
        return ids;
    }

    if (query.match == NameMatch::BeginsWith) {
        // Keys in key order: those beginning with the filter are one run.
        auto first =
            std::lower_bound(m_byKey.begin(), m_byKey.end(), needle,
                             [this](std::uint32_t p, std::string_view n) { return KeyOf(m_entries[p]) < n; });
        std::vector<std::uint32_t> positions;
        for (auto it = first; it != m_byKey.end(); ++it) {
            const std::string_view k = KeyOf(m_entries[*it]);
            if (k.substr(0, needle.size()) != needle)
                break;
            if (inGroup(m_entries[*it]))
                positions.push_back(*it);
        }
        std::sort(positions.begin(), positions.end());
        ids.reserve(positions.size());
        for (std::uint32_t p : positions)
            ids.push_back(m_entries[p].id);
        return ids;
    }

    const char* const base = m_keys.data();
    const char* const end = base + m_keys.size();
    const char* from = base;
    while (from < end) {
        const void* hit = memmem(from, std::size_t(end - from), needle.data(), needle.size());
        if (!hit)
            break;
        const auto offset = std::uint32_t(static_cast<const char*>(hit) - base);
        const std::size_t position =
            std::size_t(std::upper_bound(m_starts.begin(), m_starts.end(), offset) - m_starts.begin()) - 1;
        const Entry& e = m_entries[position];
        if (inGroup(e))
            ids.push_back(e.id);
        from = base + e.offset + e.length + 1; // on to the next name
    }
    return ids;
}

NameIndexRow NameIndex::RowAt(std::size_t position) const {
    const Entry& e = m_entries.at(position);
    NameIndexRow r;
    r.id = e.id;
    r.group = e.group;
    if (!(e.flags & kNameNull))
        r.name = QByteArray(m_names.data() + e.offset, e.length);
    if (!(e.flags & kPriceNull))
        r.price = QByteArray(e.price, e.priceLength);
    return r;
}

std::shared_ptr<const NameIndex> NameIndex::WithChanges(const std::vector<int>& changed,
                                                        std::vector<NameIndexRow> rows) const {
    std::vector<int> dropped = changed;
    std::sort(dropped.begin(), dropped.end());
    std::vector<NameIndexRow> all;
    all.reserve(m_entries.size() + rows.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (!std::binary_search(dropped.begin(), dropped.end(), m_entries[i].id))
            all.push_back(RowAt(i));
    for (NameIndexRow& r : rows)
        all.push_back(std::move(r));
    return std::make_shared<const NameIndex>(std::move(all));
}

std::size_t NameIndex::MemoryBytes() const {
    return m_entries.capacity() * sizeof(Entry) + m_names.capacity() + m_keys.capacity() +
           (m_starts.capacity() + m_byKey.capacity()) * sizeof(std::uint32_t);
}

} // namespace orkal::db
