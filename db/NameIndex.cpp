/*
 * Builds and searches an in-memory snapshot of goods names. Goods are first collected in load
 * order without keys; Build sorts them by OrderKey (name, then price, then id) and appends them
 * again in that order, which fills m_names, the upper-cased m_keys at the same offsets, and the
 * ascending m_starts. m_byKey then holds the same positions sorted by key. Search answers an empty
 * filter by walking the entries, "begins with" by binary search over m_byKey, and "contains" by
 * scanning m_keys and mapping each hit back through m_starts. WithChanges merges replacement rows
 * into both orders without sorting the whole catalogue again.
 */
#include "db/NameIndex.h"

#include "platform/CodePage1251.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orkal::db {

namespace {

// Fits Entry::price[15] and the LPAD width; a longer price is cut to its first 15 bytes.
constexpr int kPriceWidth = 15;

// Built once from the code page itself, so the key and the typed filter upper-case alike.
const std::array<unsigned char, 256>& UpperTable() {
    // Each byte is decoded, upper-cased as Unicode and encoded again. A byte keeps its own value
    // when its upper case is not one character or does not encode back to one byte. The static is
    // initialised once, on first use.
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
    // Example: "AB" against "AB  " leaves a rest of two blanks, so 0. "AB" against "AB!" gives
    // sign -1, and '!' is above a blank, so -1. "AB" against "AB\t" gives 1, because the missing
    // blank is above the tab.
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

// Compares LPAD(price, 15, '0') of both: cut to 15, or zeros in front.
int ComparePrices(std::string_view a, std::string_view b) {
    // Reads position i of the price as if left-padded with '0' to 15 bytes. Example: "100" against
    // "99" is "000000000000100" against "000000000000099", which first differ at position 12 ('1'
    // against '0'), so "100" is greater.
    auto at = [](std::string_view p, int i) -> unsigned char {
        if (p.size() >= std::size_t(kPriceWidth))
            return static_cast<unsigned char>(p[std::size_t(i)]);
        const int pad = kPriceWidth - int(p.size());
        return i < pad ? '0' : static_cast<unsigned char>(p[std::size_t(i - pad)]);
    };
    for (int i = 0; i < kPriceWidth; ++i)
        if (const int d = int(at(a, i)) - int(at(b, i)); d != 0)
            return d;
    return 0;
}

// The first place of the needle in [from, end), or nullptr. Compares 16 bytes at a time against
// the needle's first and last byte and checks the rest only where both agree: about three times
// the speed of memmem over a buffer of short names, which makes up most of a "contains" search.
const char* FindIn(const char* from, const char* end, std::string_view needle) {
    // An empty needle matches at `from`; a range shorter than the needle has no match.
    const std::size_t n = needle.size();
    if (n == 0 || std::size_t(end - from) < n)
        return n == 0 ? from : nullptr;
#if defined(__SSE2__)
    if (n >= 2) {
        const __m128i first = _mm_set1_epi8(needle.front());
        const __m128i last = _mm_set1_epi8(needle.back());
        const char* p = from;
        // Keeping p + 16 <= stop holds the tail load p + n - 1 .. p + n + 14 below `end`, so
        // neither load reads past the range.
        const char* const stop = end - (n - 1); // a match starts before this
        for (; stop - p >= 16; p += 16) {
            const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
            auto mask = unsigned(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
            // Bit k is set where byte k equals the needle's first byte and byte k + n - 1 its
            // last. Clearing the lowest bit each round tries candidates left to right, so the
            // earliest match wins.
            for (; mask != 0; mask &= mask - 1) {
                const char* at = p + __builtin_ctz(mask);
                if (std::memcmp(at + 1, needle.data() + 1, n - 2) == 0)
                    return at;
            }
        }
        // Fewer than 16 candidate starts remain; these are checked one at a time.
        for (; p < stop; ++p)
            if (*p == needle.front() && std::memcmp(p, needle.data(), n) == 0)
                return p;
        return nullptr;
    }
#endif
    // Used for one-byte needles and builds without SSE2.
    return static_cast<const char*>(memmem(from, std::size_t(end - from), needle.data(), n));
}

// NULL and empty both give an empty view; nulls are told apart by the entry flags.
std::string_view View(const std::optional<QByteArray>& text) {
    return text ? std::string_view(text->constData(), std::size_t(text->size())) : std::string_view();
}

} // namespace

unsigned char UpperCp1251(unsigned char c) {
    return UpperTable()[c];
}

// The text is upper-cased as Unicode before encoding, then passed through the same byte table as
// the stored keys, so filter bytes and key bytes agree. A character missing from the code page
// makes the encoding fail and gives an empty optional.
std::optional<QByteArray> NameFilterKey(const QString& text) {
    auto bytes = platform::ToCp1251(text.trimmed().toUpper());
    if (!bytes)
        return std::nullopt;
    for (char& c : *bytes)
        c = static_cast<char>(UpperCp1251(static_cast<unsigned char>(c)));
    return bytes;
}

// Views borrow the row's byte arrays, so the row must outlive the key. NULL names sort before all
// names, and NULL prices before all prices. The id breaks remaining ties, so only one good
// compares equal to itself.
struct NameIndex::OrderKey {
    int id;
    bool nameNull;
    std::string_view name;
    bool priceNull;
    std::string_view price;

    // Cuts name and price as Append does, so a row compares the same before and after it is
    // stored.
    static OrderKey Of(const NameIndexRow& r) {
        return {r.id, !r.name, View(r.name).substr(0, 0xFFFF), !r.price,
                View(r.price).substr(0, kPriceWidth)};
    }
    bool operator<(const OrderKey& b) const {
        if (nameNull || b.nameNull) {
            if (nameNull != b.nameNull)
                return nameNull;
        } else if (const int c = PadSpaceCompare(name, b.name); c != 0) {
            return c < 0;
        }
        if (priceNull || b.priceNull) {
            if (priceNull != b.priceNull)
                return priceNull;
        } else if (const int c = ComparePrices(price, b.price); c != 0) {
            return c < 0;
        }
        return id < b.id;
    }
};

bool NameOrderLess(const NameIndexRow& a, const NameIndexRow& b) {
    return NameIndex::OrderKey::Of(a) < NameIndex::OrderKey::Of(b);
}

// Points into m_names, not m_keys: result order compares stored bytes, not upper-cased ones.
NameIndex::OrderKey NameIndex::KeyOfEntry(std::size_t position) const {
    const Entry& e = m_entries[position];
    return {e.id, bool(e.flags & kNameNull), std::string_view(m_names.data() + e.offset, e.length),
            bool(e.flags & kPriceNull), std::string_view(e.price, e.priceLength)};
}

// The collection is a NameIndex used only as storage. It is appended to without keys, so its
// m_keys stays empty.
NameIndexRows::NameIndexRows() : m_loaded(std::make_unique<NameIndex>()) {}
NameIndexRows::~NameIndexRows() = default;
NameIndexRows::NameIndexRows(NameIndexRows&&) noexcept = default;
NameIndexRows& NameIndexRows::operator=(NameIndexRows&&) noexcept = default;

void NameIndexRows::Add(int id, int group, const std::optional<std::string_view>& name,
                        const std::optional<std::string_view>& price) {
    m_loaded->Append(id, group, name, price, false);
}

std::size_t NameIndexRows::Size() const {
    return m_loaded->m_entries.size();
}

// The rows are packed first. Their byte arrays are released before Build makes the sorted copy, so
// the two are not held at once.
NameIndex::NameIndex(std::vector<NameIndexRow> rows) {
    NameIndexRows packed;
    for (const NameIndexRow& r : rows)
        packed.Add(r.id, r.group, r.name ? std::optional(View(r.name)) : std::nullopt,
                   r.price ? std::optional(View(r.price)) : std::nullopt);
    rows.clear();
    Build(*packed.m_loaded);
}

NameIndex::NameIndex(NameIndexRows rows) {
    Build(*rows.m_loaded);
}

// m_keys is reserved like m_names because each key has exactly as many bytes as its name,
// separators included.
void NameIndex::Reserve(std::size_t entries, std::size_t bytes) {
    m_entries.reserve(entries);
    m_starts.reserve(entries);
    m_names.reserve(bytes);
    m_keys.reserve(bytes);
}

void NameIndex::Append(const NameIndexRow& r) {
    Append(r.id, r.group, r.name ? std::optional(View(r.name)) : std::nullopt,
           r.price ? std::optional(View(r.price)) : std::nullopt, true);
}

// Offsets are shared by m_names and m_keys only if keys are appended for every entry or for none.
// A NULL name is stored as an empty name with kNameNull; the name is cut to 0xFFFF bytes to fit
// `length`.
void NameIndex::Append(int id, int group, const std::optional<std::string_view>& fullName,
                       const std::optional<std::string_view>& fullPrice, bool withKey) {
    Entry e{};
    e.id = id;
    e.group = group;
    e.offset = std::uint32_t(m_names.size());
    const std::string_view name = fullName.value_or(std::string_view()).substr(0, 0xFFFF);
    e.length = std::uint16_t(name.size());
    e.flags = std::uint8_t((fullName ? 0 : kNameNull) | (fullPrice ? 0 : kPriceNull));
    const std::string_view price = fullPrice.value_or(std::string_view()).substr(0, kPriceWidth);
    e.priceLength = std::uint8_t(price.size());
    std::memcpy(e.price, price.data(), price.size());
    m_names.append(name);
    // A separator no key can hold keeps a hit from running into the next name.
    m_names.push_back('\0');
    if (withKey) {
        for (char c : name)
            m_keys.push_back(static_cast<char>(UpperCp1251(static_cast<unsigned char>(c))));
        m_keys.push_back('\0');
    }
    m_starts.push_back(e.offset);
    m_entries.push_back(e);
}

// Copies name and key together with their trailing '\0' and rebases the offset. The source must be
// a built index, one that holds keys.
void NameIndex::AppendEntry(const NameIndex& from, const Entry& source) {
    Entry e = source;
    e.offset = std::uint32_t(m_names.size());
    m_names.append(from.m_names, source.offset, std::size_t(source.length) + 1);
    m_keys.append(from.m_keys, source.offset, std::size_t(source.length) + 1);
    m_starts.push_back(e.offset);
    m_entries.push_back(e);
}

// Equal keys fall back to position, which is result order. The order is strict, and goods with
// equal keys stay in result order.
bool NameIndex::KeyLess(std::uint32_t a, std::uint32_t b) const {
    const std::string_view ka = KeyOf(m_entries[a]), kb = KeyOf(m_entries[b]);
    return ka < kb || (ka == kb && a < b);
}

// Sorts load positions by result order, then appends again in that order with keys. Afterwards
// every array is in result order and m_starts ascends.
void NameIndex::Build(const NameIndex& loaded) {
    std::vector<std::uint32_t> order(loaded.m_entries.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&loaded](std::uint32_t a, std::uint32_t b) {
        return loaded.KeyOfEntry(a) < loaded.KeyOfEntry(b);
    });
    Reserve(order.size(), loaded.m_names.size());
    for (std::uint32_t p : order) {
        const Entry& e = loaded.m_entries[p];
        const std::string_view name(loaded.m_names.data() + e.offset, e.length);
        const std::string_view price(e.price, e.priceLength);
        Append(e.id, e.group, e.flags & kNameNull ? std::nullopt : std::optional(name),
               e.flags & kPriceNull ? std::nullopt : std::optional(price), true);
    }
    m_byKey.resize(m_entries.size());
    std::iota(m_byKey.begin(), m_byKey.end(), 0u);
    std::sort(m_byKey.begin(), m_byKey.end(),
              [this](std::uint32_t a, std::uint32_t b) { return KeyLess(a, b); });
}

std::vector<int> NameIndex::Search(const NameQuery& query) const {
    std::vector<int> ids;
    const auto key = NameFilterKey(query.text);
    // A '\0' in the filter could match the name separators, so such a filter finds nothing.
    if (!key || key->contains('\0'))
        return ids;
    const std::string_view needle(key->constData(), std::size_t(key->size()));
    auto inGroup = [&](const Entry& e) { return !query.group || e.group == *query.group; };

    // An empty filter lists every good of the group, already in result order.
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
    // An entry owns a hit when its offset is the greatest one at or below the hit, found as
    // upper_bound - 1. `first` never lies past that entry, and m_starts begins at 0, so the step
    // back stays in range.
    auto first = m_starts.begin(); // hits only move forward: look up each from the last one
    while (from < end) {
        const char* hit = FindIn(from, end, needle);
        if (!hit)
            break;
        const auto offset = std::uint32_t(hit - base);
        // Most hits are near the last one: search a short step ahead before the whole rest.
        auto last = first + std::min<std::ptrdiff_t>(64, m_starts.end() - first);
        // A probe entry past the hit bounds the short search; otherwise the hit lies beyond the
        // window.
        if (last == m_starts.end() || *last > offset)
            first = std::upper_bound(first, last, offset) - 1;
        else
            first = std::upper_bound(last, m_starts.end(), offset) - 1;
        const Entry& e = m_entries[std::size_t(first - m_starts.begin())];
        if (inGroup(e))
            ids.push_back(e.id);
        // Skipping past the separator yields at most one hit per name, and ids come out in result
        // order.
        from = base + e.offset + e.length + 1; // on to the next name
    }
    return ids;
}

// at() throws for a position out of range. Name and price come back as stored, cut to 0xFFFF and
// 15 bytes.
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
    // Sorted for binary search. Only ids listed in `changed` drop old entries, and every given row
    // is inserted whether listed or not.
    std::vector<int> dropped = changed;
    std::sort(dropped.begin(), dropped.end());
    std::sort(rows.begin(), rows.end(), NameOrderLess);
    auto out = std::make_shared<NameIndex>();
    out->Reserve(m_entries.size() + rows.size(), m_names.size() + rows.size() * 64);

    // Both sides are already in result order: one merge, no sorting of the whole catalogue.
    constexpr std::uint32_t kGone = 0xFFFFFFFF;
    // Maps each old position to its new one; kGone marks a dropped entry.
    std::vector<std::uint32_t> moved(m_entries.size(), kGone);
    std::vector<std::uint32_t> added;
    added.reserve(rows.size());
    std::size_t i = 0, j = 0;
    while (i < m_entries.size() || j < rows.size()) {
        if (i < m_entries.size() && std::binary_search(dropped.begin(), dropped.end(), m_entries[i].id)) {
            ++i;
            continue;
        }
        // The new row goes first only when strictly less. Otherwise the kept entry is copied and
        // its new position recorded.
        if (j < rows.size() && (i == m_entries.size() || OrderKey::Of(rows[j]) < KeyOfEntry(i))) {
            added.push_back(std::uint32_t(out->m_entries.size()));
            out->Append(rows[j++]);
        } else {
            moved[i] = std::uint32_t(out->m_entries.size());
            out->AppendEntry(*this, m_entries[i++]);
        }
    }

    // Key order: the kept entries keep theirs (positions only grow), the new ones merge in.
    std::sort(added.begin(), added.end(),
              [&](std::uint32_t a, std::uint32_t b) { return out->KeyLess(a, b); });
    out->m_byKey.reserve(out->m_entries.size());
    auto next = added.begin();
    // Kept entries keep their relative positions, so old key order still holds among them. Each
    // added entry goes in front of the first kept entry it is KeyLess than.
    for (std::uint32_t old : m_byKey) {
        if (moved[old] == kGone)
            continue;
        while (next != added.end() && out->KeyLess(*next, moved[old]))
            out->m_byKey.push_back(*next++);
        out->m_byKey.push_back(moved[old]);
    }
    out->m_byKey.insert(out->m_byKey.end(), next, added.end());
    return out;
}

// Counts capacity, so reserved but unused space is included.
std::size_t NameIndex::MemoryBytes() const {
    return m_entries.capacity() * sizeof(Entry) + m_names.capacity() + m_keys.capacity() +
           (m_starts.capacity() + m_byKey.capacity()) * sizeof(std::uint32_t);
}

} // namespace orkal::db
