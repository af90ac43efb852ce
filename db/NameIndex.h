#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orkal::db {

// One good as the name index keeps it: what the search filters and orders on, in the database's
// code page (one byte a character, so the upper-cased key is as long as the name).
struct NameIndexRow {
    int id = 0;
    int group = 0;
    std::optional<QByteArray> name;  // GOOD_NAME in code page 1251; empty optional for NULL
    std::optional<QByteArray> price; // GOOD_PRICE as stored, code page 1251
};

enum class NameMatch { Contains, BeginsWith };

struct NameQuery {
    QString text; // as typed: trimmed and upper-cased here
    NameMatch match = NameMatch::Contains;
    std::optional<int> group; // GOOD_PARENTGROUP; empty for the whole catalogue
};

// Upper case of a code page 1251 byte, as the database upper-cases WIN1251 texts.
unsigned char UpperCp1251(unsigned char c);

// The typed filter as it is matched: trimmed and upper-cased, in code page 1251. Empty optional
// when it holds a character the code page lacks (nothing in the catalogue can contain it).
std::optional<QByteArray> NameFilterKey(const QString& text);

// Orders two goods as ORDER BY GOOD_NAME, LPAD(GOOD_PRICE, 15, '0') does: NULL first, bytes of
// the code page, trailing blanks not counting; equal ones by identifier.
bool NameOrderLess(const NameIndexRow& a, const NameIndexRow& b);

class NameIndex;

// Goods collected for a new index, in any order, packed into a few large blocks. Loading a million
// goods as rows of their own would leave two million small heap blocks to free at once, and the
// allocator then spends half a second merging them on whichever thread next asks it for a large
// block (the first window shown after the load, typically).
class NameIndexRows {
public:
    NameIndexRows();
    ~NameIndexRows();
    NameIndexRows(NameIndexRows&&) noexcept;
    NameIndexRows& operator=(NameIndexRows&&) noexcept;

    // Name and price in code page 1251; empty optionals for NULL.
    void Add(int id, int group, const std::optional<std::string_view>& name,
             const std::optional<std::string_view>& price);
    std::size_t Size() const;

private:
    friend class NameIndex;
    std::unique_ptr<NameIndex> m_loaded; // entries and names in load order, no keys
};

// An immutable snapshot of the goods' names: all upper-cased keys in one contiguous buffer in
// result order, so a "contains" search is one pass of memmem over it and its hits come out
// already ordered; a second array in key order answers "begins with" by binary search. Copies
// are cheap to share between threads (std::shared_ptr<const NameIndex>).
class NameIndex {
public:
    NameIndex() = default;
    explicit NameIndex(std::vector<NameIndexRow> rows);
    explicit NameIndex(NameIndexRows rows);

    // Identifiers of the goods matching the query, in result order.
    std::vector<int> Search(const NameQuery& query) const;

    // A new snapshot with these goods replaced: each id in `changed` is dropped, then the rows
    // given are put in (a good deleted or turned into a group simply has no row).
    std::shared_ptr<const NameIndex> WithChanges(const std::vector<int>& changed,
                                                 std::vector<NameIndexRow> rows) const;

    std::size_t Size() const { return m_entries.size(); }
    struct OrderKey; // what the result order compares, without copying
    // Bytes held, for the memory figures.
    std::size_t MemoryBytes() const;
    // The row of the good at this result position, as it was loaded.
    NameIndexRow RowAt(std::size_t position) const;

private:
    friend class NameIndexRows;
    struct Entry {
        std::int32_t id;
        std::int32_t group;
        std::uint32_t offset; // into m_names and m_keys
        std::uint16_t length;
        std::uint8_t flags; // kNameNull, kPriceNull
        std::uint8_t priceLength;
        char price[15];
    };
    static constexpr std::uint8_t kNameNull = 1, kPriceNull = 2;

    OrderKey KeyOfEntry(std::size_t position) const;

    std::string_view KeyOf(const Entry& e) const { return {m_keys.data() + e.offset, e.length}; }
    void Build(const NameIndex& loaded);
    void Reserve(std::size_t entries, std::size_t bytes);
    void Append(const NameIndexRow& row);
    // Appends a good; the upper-cased key only when `withKey` (a loaded collection has none).
    void Append(int id, int group, const std::optional<std::string_view>& name,
                const std::optional<std::string_view>& price, bool withKey);
    void AppendEntry(const NameIndex& from, const Entry& e);
    bool KeyLess(std::uint32_t a, std::uint32_t b) const;

    std::vector<Entry> m_entries;        // result order
    std::string m_names;                 // names as stored, separated by '\0', result order
    std::string m_keys;                  // upper-cased names, same layout
    std::vector<std::uint32_t> m_starts; // offset of each entry, for mapping a hit back
    std::vector<std::uint32_t> m_byKey;  // entry positions in key order
};

} // namespace orkal::db
