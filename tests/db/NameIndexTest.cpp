// The in-memory name index must find and order exactly what the database finds and orders, and
// must follow every committed change to the catalogue, whoever makes it and whenever it commits.
#include "db/NameIndex.h"

#include "SchemaDb.h"
#include "db/DatabaseSettings.h"
#include "db/GoodsBulkWrite.h"
#include "db/GoodsNameIndex.h"
#include "db/NameSearchStore.h"
#include "db/UpgradeSchema.h"
#include "platform/CodePage1251.h"
#include "support/PollUntil.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <random>

using namespace orkal;
using namespace std::chrono_literals;
using orkal::testing::Layout;
using orkal::testing::SchemaDb;

namespace {

// Builds connection parameters that point at the test database, so a second connection opened with
// them works on the same data as db's own.
platform::FbConnectParams ParamsOf(SchemaDb& db) {
    db::DatabaseSettings settings;
    settings.address = db.Path();
    return settings.ConnectParams();
}

// One GOODS row as the tests insert it. A null name or price pointer is written as NULL. isGood
// defaults to 1, and 0 marks a group, which searches leave out.
struct Good {
    int id;
    const char* name; // nullptr for NULL
    const char* price;
    int group;
    int isGood = 1;
};

// GOOD_COUNT is always inserted as '0'. A null name or price pointer is bound as a
// default-constructed DbParam, which the field comment above takes as NULL.
void AddGood(SchemaDb& db, const Good& g) {
    db.Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_PARENTGROUP, GOOD_ISGOOD, GOOD_COUNT) "
            "VALUES (?, ?, ?, ?, ?, '0')",
            {g.id, g.name ? platform::DbParam(QString::fromUtf8(g.name)) : platform::DbParam(),
             g.price ? platform::DbParam(QString::fromUtf8(g.price)) : platform::DbParam(), g.group,
             g.isGood});
}

// Names chosen where a careless index parts from the database: letter case in both alphabets,
// "ё", LIKE's own characters, blanks at the end, equal names at prices of different length, NULLs.
const Good kCatalogue[] = {
    {1, "Молоко 3,2% «Домик»", "89.90", 10},
    {2, "молоко топлёное", "120.00", 10},
    {3, "МОЛОКО сгущённое", "99.00", 10},
    {4, "Сок_яблочный 1л", "75.00", 20},
    {5, "Сок яблочный 1л", "75.00", 20},
    {6, "Ёлочная игрушка", "250.00", 30},
    {7, "ёжик, печенье", "45.50", 30},
    {8, "Кабель ПВС 3x1,5", "9.99", 40},
    {9, "Кабель ПВС 3x1,5", "10.00", 40},
    {10, "Кабель ПВС 3x1,5", "100", 40},
    {11, "Кабель ПВС 3x1,5", nullptr, 40},
    {12, "Cable UTP cat.5e", "15.00", 40},
    {13, "cable utp", "14.00", 40},
    {14, "Хлеб  ", "30.00", 50},
    {15, "Хлеб", "29.00", 50},
    {16, "Хлеб!", "31.00", 50},
    {17, nullptr, "1.00", 50},
    {18, "Цена 100¤ за кг", "100.00", 50},
    {19, "Молочные продукты", nullptr, 0, 0}, // a group: never found
    {20, "ЧАЙ ЗЕЛЁНЫЙ", "300.00", 10},
    {21, "чай черный", "150.00", 10},
};

class NameIndexFixture : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so every test starts from the same catalogue on a
    // new Current database.
    void SetUp() override {
        for (const Good& g : kCatalogue)
            AddGood(db, g);
    }
    // The rows are read inside a fresh read transaction, and the commit ends it before the index
    // is built. Database searches made later in the test on db.Set() therefore see the same
    // committed catalogue the index was loaded from.
    db::NameIndex LoadIndex() {
        db::BeginFreshRead(db.Set());
        auto rows = db::ReadNameIndexRows(db.Set());
        db.Set().database.Commit();
        return db::NameIndex(std::move(rows));
    }
    SchemaDb db{Layout::Current};
};

// An empty group means any group. expected holds good ids in the exact order a search must return
// them.
struct SearchCase {
    const char* text;
    db::NameMatch match;
    std::optional<int> group;
    std::vector<int> expected;
};

TEST_F(NameIndexFixture, FindsWhatTheDatabaseFindsInItsOrder) {
    using enum db::NameMatch;
    // Worked order for "КАБЕЛЬ": LPAD to 15 characters gives "100" 12 zeros and "9.99" 11 zeros.
    // "10.00" gets 10 zeros. Comparing character by character gives 100 < 9.99 < 10.00, and a NULL
    // price sorts first, hence 11, 10, 8, 9.
    const SearchCase cases[] = {
        {"молоко", Contains, {}, {3, 1, 2}},
        {"  ЛОКО ", Contains, {}, {3, 1, 2}}, // trimmed; byte order puts upper case first
        {"ёл", Contains, {}, {6}},            // "ё" is its own letter, upper-cased to "Ё"
        {"ЁЖ", Contains, {}, {7}},
        {"е", Contains, {30}, {7}},  // "е" does not find "Ё"
        {"3,2%", Contains, {}, {1}}, // "%" is a character, not a wildcard
        {"%", Contains, {}, {1}},
        {"_", Contains, {}, {4}},  // "_" too
        {"¤", Contains, {}, {18}}, // and the escape character itself
        {"к_", Contains, {}, {4}},
        {"utp", Contains, {}, {12, 13}},
        {"КАБЕЛЬ", Contains, {40}, {11, 10, 8, 9}}, // equal names by LPAD(price): NULL, 100, 9.99, 10.00
        {"кабель", Contains, {20}, {}},
        {"хлеб", BeginsWith, {}, {15, 14, 16}}, // trailing blanks do not count in the order
        {"ХЛЕБ ", BeginsWith, {}, {15, 14, 16}},
        {"мол", BeginsWith, {}, {3, 1, 2}},
        {"олоко", BeginsWith, {}, {}},
        {"чай", BeginsWith, {10}, {20, 21}},
        {"чай", BeginsWith, {20}, {}},
        {"", Contains, {50}, {17, 15, 14, 16, 18}}, // NULL name first
        {"", BeginsWith, {30}, {6, 7}},
        {"молочные", Contains, {}, {}}, // groups are not goods
        {"€", Contains, {}, {}},        // outside the code page: nothing, no error
    };
    // The index is loaded once. The same query then goes to the index and to the database.
    const db::NameIndex index = LoadIndex();
    for (const SearchCase& c : cases) {
        const db::NameQuery query{QString::fromUtf8(c.text), c.match, c.group};
        // The trace names text, match and group, so a failure inside the loop says which case
        // broke.
        SCOPED_TRACE(std::string("\"") + c.text + "\" " + (c.match == Contains ? "contains" : "begins") +
                     (c.group ? " group " + std::to_string(*c.group) : std::string()));
        // Both results are held to the written list rather than to each other, so a case where
        // index and database agree on a wrong answer still fails.
        EXPECT_EQ(index.Search(query), c.expected);
        EXPECT_EQ(db::SearchGoodsByName(db.Set(), query), c.expected);
    }
}

TEST_F(NameIndexFixture, WholeCatalogueComesInTheOrderOfTheSearchStatement) {
    const db::NameIndex index = LoadIndex();
    std::vector<int> expected;
    // The reference order comes from a raw statement: name first, then the price padded to 15
    // characters. Each row comes back as '|'-joined text whose first section is GOOD_ID.
    for (const QString& id :
         db.Rows("SELECT GOOD_ID, LPAD(GOOD_PRICE, 15, '0') AS PRICE_NORM FROM GOODS WHERE GOOD_ISGOOD = 1 "
                 "ORDER BY GOOD_NAME, PRICE_NORM COLLATE PXW_CYRL"))
        expected.push_back(id.section('|', 0, 0).toInt());
    // A default query has empty text, which filters nothing, as the "" cases above show. The index
    // must return every good in the statement's order.
    EXPECT_EQ(index.Search({}), expected);
}

db::NameIndexRow Row(int id, const QString& name, const char* price, int group) {
    // Builds an index row directly, skipping the database. The name is encoded to code page 1251,
    // and a null price becomes an empty optional, as a NULL price would.
    return {id, group, platform::ToCp1251(name), price ? std::optional<QByteArray>(price) : std::nullopt};
}

TEST(NameIndex, ChangesTakenInFindWhatAFreshLoadFinds) {
    // Names that share keys and prefixes, so the merge of both orders has ties to settle.
    std::vector<db::NameIndexRow> rows;
    const char* const names[] = {"Сыр", "СЫР", "сыр", "Сыр плавленый", "Сырок", "Масло", "масло сливочное",
                                 "Хлеб"};
    // Three copies of eight names give ids 1 to 24. Copy 1 (ids 9 to 16) has NULL prices. Groups
    // cycle 1, 2, 0 by id % 3, so equal names land in different groups.
    int id = 0;
    for (int copy = 0; copy < 3; ++copy)
        for (const char* n : names) {
            ++id;
            rows.push_back(Row(id, QString::fromUtf8(n), copy == 1 ? nullptr : "10.00", id % 3));
        }
    const db::NameIndex before(rows);

    // Ids whose rows are replaced (1, 2, 9), removed (17 and 24, which have no row in now) or new
    // (100, 101). A changed id missing from now counts as deleted.
    const std::vector<int> changed = {1, 2, 9, 17, 24, 100, 101};
    std::vector<db::NameIndexRow> now = {Row(1, "Сыр", "9.00", 0), Row(2, "АБВ сыр", "10.00", 1),
                                         Row(9, "Сырники", nullptr, 2), Row(100, "СЫР", "10.00", 1),
                                         Row(101, "Хлеб ржаной", "50", 2)}; // 17 and 24 are gone
    // The reference is built from scratch: every row with a changed id is dropped, then the new
    // rows are appended. The incremental result must search exactly like it.
    std::vector<db::NameIndexRow> fresh;
    for (const auto& r : rows)
        if (std::find(changed.begin(), changed.end(), r.id) == changed.end())
            fresh.push_back(r);
    fresh.insert(fresh.end(), now.begin(), now.end());
    // WithChanges is called on the const index and hands back a new one through a pointer-like
    // handle.
    const auto after = before.WithChanges(changed, now);
    const db::NameIndex expected(fresh);

    // Sizes are compared first, so a lost or doubled row is reported before the searches.
    ASSERT_EQ(after->Size(), expected.Size());
    // 8 texts, 2 match kinds and 2 group choices give 32 queries. "я" finds nothing and "" lists
    // everything.
    for (const char* text : {"", "сыр", "СЫРО", "ыр", "масло", "хлеб", "абв", "я"})
        for (auto match : {db::NameMatch::Contains, db::NameMatch::BeginsWith})
            for (std::optional<int> group : {std::optional<int>(), std::optional<int>(1)}) {
                const db::NameQuery query{QString::fromUtf8(text), match, group};
                SCOPED_TRACE(std::string(text) +
                             (match == db::NameMatch::Contains ? " contains" : " begins"));
                EXPECT_EQ(after->Search(query), expected.Search(query));
            }
}

TEST(NameIndex, ContainsFindsEveryPlaceAStraightScanFinds) {
    // Names of a few letters in every length up to three blocks of the scan, so a needle meets
    // every offset within a block, the block edges, the last name's end, and near misses that
    // share its first and last letter.
    std::mt19937 random(7);
    const std::string letters = "AB \xC0"; // "А" in code page 1251, already upper case
    std::vector<db::NameIndexRow> rows;
    for (int id = 1; id <= 400; ++id) {
        QByteArray name;
        // Lengths run from 0 to 49, so some names are empty.
        for (int i = int(random() % 50); i > 0; --i)
            name += letters[random() % letters.size()];
        // All rows are in group 0 with one price, so only the names decide what is found.
        rows.push_back({id, 0, name, QByteArray("1.00")});
    }
    const db::NameIndex index(rows);
    std::vector<std::string> needles;
    // 300 candidates of 1 to 7 letters. A candidate made only of blanks is dropped, because
    // trimming would leave an empty filter.
    for (int n = 0; n < 300; ++n) {
        std::string needle;
        for (int i = 1 + int(random() % 7); i > 0; --i)
            needle += letters[random() % letters.size()];
        if (needle.find_first_not_of(' ') != std::string::npos) // an all-blank filter lists everything
            needles.push_back(needle);
    }
    for (const std::string& needle : needles) {
        // The needle bytes are read back as 1251 text, the way a typed filter reaches the index.
        const QString text = platform::FromCp1251(QByteArray::fromStdString(needle));
        // The scan compares against the key NameFilterKey returns, so the scan and the index look
        // for the same bytes.
        const std::string key = db::NameFilterKey(text)->toStdString(); // trimmed
        std::vector<int> expected;
        // Walking the index's own rows in stored position order makes expected come out in the
        // order Search must return. Every row built above has a name, possibly empty, so name
        // always holds a value here.
        for (std::size_t p = 0; p < index.Size(); ++p) {
            const db::NameIndexRow row = index.RowAt(p);
            if (row.name->toStdString().find(key) != std::string::npos)
                expected.push_back(row.id);
        }
        SCOPED_TRACE("\"" + needle + "\"");
        EXPECT_EQ(index.Search({text, db::NameMatch::Contains, {}}), expected);
    }
}

// Rows of the change log for the good, as "transaction-independent" facts: how many were written.
int LoggedChanges(SchemaDb& db, int id) {
    // Counts every log row ever written for the id, whatever transaction wrote it.
    return db.One("SELECT COUNT(*) FROM GOODS_CHANGE_LOG WHERE GOOD_ID = ?", {id}).AsInt();
}

// Each statement is checked by how many rows it adds to the log for good 1. Only a change that
// alters a searched field counts: name, price, group or the good/group flag. Count and unit
// changes, and a name set to itself, add nothing.
TEST(GoodsChangeLog, NotesWhatTheSearchShowsAndNotStockMoves) {
    SchemaDb db(Layout::Current);
    AddGood(db, {1, "Сахар", "80.00", 10});
    struct Case {
        const char* update;
        int logged; // rows added for good 1
    } const cases[] = {
        {"UPDATE GOODS SET GOOD_COUNT = '5' WHERE GOOD_ID = 1", 0},
        {"UPDATE GOODS SET GOOD_EDIZM = 'кг' WHERE GOOD_ID = 1", 0},
        {"UPDATE GOODS SET GOOD_NAME = 'Сахар-песок' WHERE GOOD_ID = 1", 1},
        {"UPDATE GOODS SET GOOD_PRICE = '85.00' WHERE GOOD_ID = 1", 1},
        {"UPDATE GOODS SET GOOD_PARENTGROUP = 11 WHERE GOOD_ID = 1", 1},
        {"UPDATE GOODS SET GOOD_ISGOOD = 0 WHERE GOOD_ID = 1", 1},
        {"UPDATE GOODS SET GOOD_NAME = GOOD_NAME WHERE GOOD_ID = 1", 0},
        {"DELETE FROM GOODS WHERE GOOD_ID = 1", 1},
    };
    // AddGood already wrote one row, so the deltas start from 1.
    int before = LoggedChanges(db, 1);
    EXPECT_EQ(before, 1); // the insert
    for (const Case& c : cases) {
        SCOPED_TRACE(c.update);
        db.Exec(c.update);
        const int now = LoggedChanges(db, 1);
        EXPECT_EQ(now - before, c.logged);
        before = now;
    }
    // A new identifier is a delete of the old good and an insert of the new one.
    AddGood(db, {2, "Соль", "20.00", 10});
    db.Exec("UPDATE GOODS SET GOOD_ID = 3 WHERE GOOD_ID = 2");
    EXPECT_EQ(LoggedChanges(db, 2), 2);
    EXPECT_EQ(LoggedChanges(db, 3), 1);
}

TEST(GoodsChangeLog, UpgradeAddsItOnceToAnOlderDatabase) {
    // Layout::Prepared is the older layout that the upgrade must bring forward.
    SchemaDb db(Layout::Prepared);
    const db::UpgradeReport first = db::RunUpgrade(db.Set());
    // The first run must list 42 among what it changed and report no failures. The second run must
    // not list it again.
    EXPECT_NE(std::find(first.changed.begin(), first.changed.end(), 42), first.changed.end());
    EXPECT_TRUE(first.failed.empty()) << first.errors.join("\n").toStdString();
    // Each change-log object must exist exactly once across tables, generators, indices and
    // triggers. This also fails if a name is created twice or as two kinds of object.
    for (const db::ChangeLogObject& o : db::ChangeLogObjects())
        EXPECT_EQ(
            db.One("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", {QString(o.name)})
                    .AsInt() +
                db.One("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?", {QString(o.name)})
                    .AsInt() +
                db.One("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?", {QString(o.name)})
                    .AsInt() +
                db.One("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?", {QString(o.name)})
                    .AsInt(),
            1)
            << o.name;
    const db::UpgradeReport second = db::RunUpgrade(db.Set());
    EXPECT_EQ(std::find(second.changed.begin(), second.changed.end(), 42), second.changed.end());
}

// A reader of the log on its own connection, as the index's thread reads it.
class LogReader {
public:
    // The reader has its own connection set. The cursor starts from the value a fresh read
    // returns, the one Poll calls oldestActive. The commit leaves no transaction open between
    // polls.
    explicit LogReader(SchemaDb& db) {
        set.SetParams(ParamsOf(db));
        cursor.Start(db::BeginFreshRead(set));
        set.database.Commit();
    }
    // Reads the log past the cursor's watermark in a fresh read. Take gets oldestActive so it can
    // decide what to hand back, then the read is committed. Returns the changed good ids.
    std::vector<int> Poll() {
        const std::int64_t oldestActive = db::BeginFreshRead(set);
        auto goods = cursor.Take(db::ReadGoodsChanges(set, cursor.Watermark()), oldestActive);
        set.database.Commit();
        return goods;
    }
    db::ConnectionSet set;
    db::ChangeCursor cursor;
};

// Runs a statement on the set without committing.
void Write(db::ConnectionSet& set, const QString& sql) {
    platform::FbQuery q(set.database);
    q.SetSql(sql);
    q.Execute();
}

TEST(GoodsChangeLog, AChangeCommittedAfterALaterOneIsNotMissed) {
    SchemaDb db(Layout::Current);
    LogReader reader(db);
    db::ConnectionSet early, late;
    early.SetParams(ParamsOf(db));
    late.SetParams(ParamsOf(db));

    // The early writer takes its log number first and commits last.
    Write(early, "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD) VALUES (100, 'Ранний', 1)");
    Write(late, "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD) VALUES (101, 'Поздний', 1)");
    late.database.Commit();
    // Only 101 is committed, so only 101 is seen, even though 100's log row was written first.
    EXPECT_EQ(reader.Poll(), std::vector<int>{101});
    // An empty second poll shows the cursor does not return a change twice.
    EXPECT_EQ(reader.Poll(), std::vector<int>{}); // applied once

    early.database.Commit();
    // 100 appears once early commits, although its log number lies below 101's, which the reader
    // has already taken.
    EXPECT_EQ(reader.Poll(), std::vector<int>{100});
    EXPECT_EQ(reader.Poll(), std::vector<int>{});

    // A rolled-back change leaves nothing to read.
    Write(early, "UPDATE GOODS SET GOOD_NAME = 'Отменённый' WHERE GOOD_ID = 100");
    // The rolled-back update never commits a log row, so the poll returns nothing.
    early.database.Rollback();
    EXPECT_EQ(reader.Poll(), std::vector<int>{});
}

// The index's thread follows writes made on other connections.
class FollowedIndex : public NameIndexFixture {
protected:
    void SetUp() override {
        NameIndexFixture::SetUp();
        // The index runs on its own connection with a 50 ms option. Start begins the following.
        index = std::make_unique<db::GoodsNameIndex>(ParamsOf(db), db::GoodsNameIndex::Options{50ms});
        index->Start();
        // The test stops unless the first snapshot lists the whole catalogue exactly as the
        // database does.
        ASSERT_TRUE(Shows({"", db::NameMatch::Contains, {}}, db::SearchGoodsByName(db.Set(), {})));
    }
    // Waits until the current snapshot answers the query with these goods.
    bool Shows(const db::NameQuery& query, const std::vector<int>& expected) {
        // Retries for up to 20 seconds. processEvents lets the main thread handle queued Qt events
        // between tries. Current may be empty before the first load, so it is checked before
        // searching.
        return orkal::testing::PollUntil(
            [&] {
                QCoreApplication::processEvents();
                const auto current = index->Current();
                return current && current->Search(query) == expected;
            },
            20s);
    }
    std::unique_ptr<db::GoodsNameIndex> index;
};

// Each step commits on another connection, asks for an immediate poll, waits for the snapshot, and
// then checks the database gives the same list.
TEST_F(FollowedIndex, FollowsInsertRenameRegroupPriceAndDeleteFromAnotherConnection) {
    db::ConnectionSet other;
    other.SetParams(ParamsOf(db));
    struct Step {
        const char* sql;
        db::NameQuery query;
        std::vector<int> expected;
    } const steps[] = {
        {"INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_PARENTGROUP, GOOD_ISGOOD) "
         "VALUES (50, 'Молоко овсяное', '150.00', 10, 1)",
         {"молоко", db::NameMatch::Contains, {}},
         {3, 1, 50, 2}},
        {"UPDATE GOODS SET GOOD_NAME = 'Напиток овсяный' WHERE GOOD_ID = 50",
         {"молоко", db::NameMatch::Contains, {}},
         {3, 1, 2}},
        {"UPDATE GOODS SET GOOD_PARENTGROUP = 20 WHERE GOOD_ID = 1",
         {"", db::NameMatch::Contains, {10}},
         {3, 50, 20, 2, 21}},
        {"UPDATE GOODS SET GOOD_PRICE = '1000' WHERE GOOD_ID = 9",
         {"кабель", db::NameMatch::Contains, {}},
         {11, 10, 9, 8}},
        {"UPDATE GOODS SET GOOD_ISGOOD = 0 WHERE GOOD_ID = 2",
         {"молоко", db::NameMatch::Contains, {}},
         {3, 1}},
        {"DELETE FROM GOODS WHERE GOOD_ID = 3", {"мол", db::NameMatch::BeginsWith, {}}, {1}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.sql);
        Write(other, QString::fromUtf8(s.sql));
        // The commit comes before PollNow because only committed changes reach the log the index
        // reads.
        other.database.Commit();
        index->PollNow();
        EXPECT_TRUE(Shows(s.query, s.expected));
        EXPECT_EQ(db::SearchGoodsByName(db.Set(), s.query), s.expected);
    }
}

TEST_F(FollowedIndex, ABulkWriteOfMoreGoodsThanItTakesOneByOneIsLoadedAfresh) {
    db::ConnectionSet other;
    other.SetParams(ParamsOf(db));
    {
        // The bulk write is finished before the commit, and the block closes afterwards.
        db::GoodsBulkWrite bulk(other.database);
        Write(other,
              QString("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
                      "WHILE (I <= %1) DO BEGIN "
                      "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_PARENTGROUP, GOOD_ISGOOD) "
                      "VALUES (1000 + :I, 'Гвоздь ' || :I, '1.00', 50, 1); I = I + 1; END END")
                  .arg(db::kChangeLogReloadAbove));
        Write(other, "UPDATE GOODS SET GOOD_NAME = 'Гвоздь кровельный' WHERE GOOD_ID = 1");
        bulk.Finish();
        other.database.Commit();
    }
    index->PollNow();
    // The expected lists come from the database after the commit. "молоко" checks that goods
    // outside the bulk write survive the fresh load.
    for (const db::NameQuery& query : {db::NameQuery{"гвоздь", db::NameMatch::BeginsWith, {}},
                                       db::NameQuery{"молоко", db::NameMatch::Contains, {}}}) {
        const std::vector<int> expected = db::SearchGoodsByName(db.Set(), query);
        EXPECT_TRUE(Shows(query, expected)) << query.text.toStdString();
    }
    // kChangeLogReloadAbove + 1 inserted nails plus good 1, renamed "Гвоздь кровельный", all begin
    // with "гвоздь".
    EXPECT_EQ(db::SearchGoodsByName(db.Set(), {"гвоздь", db::NameMatch::BeginsWith, {}}).size(),
              db::kChangeLogReloadAbove + 2);
}

} // namespace

int main(int argc, char** argv) {
    // The application object exists before any test runs, so the processEvents calls in Shows have
    // an application to deliver events through.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
