// The marking API's host list on a real database: its refresh, the choice of a host, blocking.
#include "db/CdnHosts.h"

#include "SchemaDb.h"
#include "db/UpgradeSchema.h"

#include <gtest/gtest.h>

using namespace orkal::db;
using orkal::testing::Layout;
using orkal::testing::SchemaDb;

namespace {

// The second and third values are stored in CDN_DELAY and CDN_DELAY_EX. By the third the order is
// cdn02 (12), cdn03 (27), cdn01 (35), which is the order FirstFreeCdnHost follows below.
const std::vector<CdnAreaInfo> kThreeHosts{
    {"https://cdn01.example", 40, 35}, {"https://cdn02.example", 20, 12}, {"https://cdn03.example", -1, 27}};

// A database as the program leaves it after its first start and schema upgrade.
struct HostListDb : SchemaDb {
    // Runs the schema upgrade once so that the host tables exist; any upgrade error fails the
    // test.
    HostListDb() : SchemaDb(Layout::Current) {
        const UpgradeReport report = RunUpgrade(Set());
        EXPECT_TRUE(report.errors.isEmpty()) << report.errors.join("; ").toStdString();
    }
};

// Names of unblocked hosts in alphabetical order, where a null block flag counts as unblocked.
QStringList FreeHosts(SchemaDb& db) {
    return db.Rows("SELECT CDN_NAME FROM CDN_AREAS WHERE COALESCE(CDN_BLOCKED, 0) = 0 ORDER BY CDN_NAME");
}

} // namespace

TEST(CdnHosts, RefreshReplacesTheListAndTheFastestMeasuredHostComesFirst) {
    HostListDb db;
    QDateTime when;
    // Before any refresh the read succeeds but leaves the time invalid, and no host is offered.
    ASSERT_TRUE(ReadLastCdnRefresh(db.Set(), &when));
    EXPECT_FALSE(when.isValid()) << "never refreshed";
    EXPECT_EQ(FirstFreeCdnHost(db.Set()), "");

    const QDateTime first = QDateTime::currentDateTime().addSecs(-3600);
    // An older refresh with one host is planted. Afterwards one CDN_UPDATE row remains and the old
    // host is gone, so the write replaced both.
    db.Exec("INSERT INTO CDN_UPDATE (TIMEUPDATE) VALUES (?)", {first});
    db.Exec("INSERT INTO CDN_AREAS (ID_UPDATE, CDN_NAME, CDN_DELAY_EX) SELECT ID_RECORD, "
            "'https://old.example', 1 "
            "FROM CDN_UPDATE");

    const QDateTime now = QDateTime::currentDateTime();
    const CdnRefreshResult result = WriteCdnHosts(db.Set(), now, kThreeHosts);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.text, "OK");
    EXPECT_EQ(db.Rows("SELECT CDN_NAME, CDN_DELAY, CDN_DELAY_EX, COALESCE(CDN_BLOCKED, 0) FROM CDN_AREAS "
                      "ORDER BY CDN_DELAY_EX"),
              (QStringList{"https://cdn02.example|20|12|0", "https://cdn03.example|-1|27|0",
                           "https://cdn01.example|40|35|0"}));
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM CDN_UPDATE").AsInt(), 1);
    ASSERT_TRUE(ReadLastCdnRefresh(db.Set(), &when));
    // The stored refresh time matches the passed one to within 1 ms.
    EXPECT_LE(std::abs(when.msecsTo(now)), 1) << when.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_EQ(FirstFreeCdnHost(db.Set()), "https://cdn02.example");
}

TEST(CdnHosts, BlockingMovesToTheNextHostUntilNoneIsLeft) {
    HostListDb db;
    ASSERT_EQ(WriteCdnHosts(db.Set(), QDateTime::currentDateTime(), kThreeHosts).code, 0);
    // Each block moves the choice to the next host by CDN_DELAY_EX: cdn02, then cdn03, then cdn01,
    // then none.
    BlockCdnHost(db.Set(), "https://cdn02.example");
    EXPECT_EQ(FirstFreeCdnHost(db.Set()), "https://cdn03.example");
    BlockCdnHost(db.Set(), "https://cdn03.example");
    EXPECT_EQ(FirstFreeCdnHost(db.Set()), "https://cdn01.example");
    BlockCdnHost(db.Set(), "https://cdn01.example");
    EXPECT_EQ(FirstFreeCdnHost(db.Set()), "");
    // Blocks just made are not stale: nothing comes free.
    UnblockStaleCdnHosts(db.Set());
    EXPECT_EQ(FirstFreeCdnHost(db.Set()), "");
}

TEST(CdnHosts, TheHostNameIsDataNotStatementText) {
    HostListDb db;
    ASSERT_EQ(WriteCdnHosts(db.Set(), QDateTime::currentDateTime(), kThreeHosts).code, 0);
    // The name full of quotes matches no row, so all three hosts stay free.
    BlockCdnHost(db.Set(), "x' OR CDN_NAME <> '");
    EXPECT_EQ(FreeHosts(db).size(), 3);
    EXPECT_EQ(FirstFreeCdnHost(db.Set()), "https://cdn02.example");
}

TEST(CdnHosts, UnblockFreesOnlyStaleBlocksAndBlocksWithoutATime) {
    HostListDb db;
    ASSERT_EQ(WriteCdnHosts(db.Set(), QDateTime::currentDateTime(), kThreeHosts).code, 0);
    const QDateTime now = QDateTime::currentDateTime();
    struct Block {
        const char* host;
        QDateTime since;
    };
    // cdn01 was blocked 20 minutes ago, cdn02 5 minutes ago, and cdn03 has no time. Only cdn01 and
    // cdn03 come free, so the stale limit lies between 5 and 20 minutes.
    for (const Block& block :
         {Block{"https://cdn01.example", now.addSecs(-20 * 60)},
          Block{"https://cdn02.example", now.addSecs(-5 * 60)}, Block{"https://cdn03.example", QDateTime()}})
        db.Exec("UPDATE CDN_AREAS SET CDN_BLOCKED = 1, BLOCKED_TIME = ? WHERE CDN_NAME = ?",
                {block.since.isValid() ? orkal::platform::DbParam(block.since)
                                       : orkal::platform::DbParam(nullptr),
                 QString(block.host)});
    EXPECT_EQ(FreeHosts(db), QStringList{});
    UnblockStaleCdnHosts(db.Set());
    EXPECT_EQ(FreeHosts(db), (QStringList{"https://cdn01.example", "https://cdn03.example"}));
    // cdn03 (27) is chosen before cdn01 (35).
    EXPECT_EQ(FirstFreeCdnHost(db.Set()), "https://cdn03.example");
}

TEST(CdnHosts, AFailedRefreshKeepsTheOldListAndSaysWhichStepFailed) {
    HostListDb db;
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-600);
    ASSERT_EQ(WriteCdnHosts(db.Set(), earlier, kThreeHosts).code, 0);
    // A host name longer than the column fails on its own row, after the list was cleared.
    std::vector<CdnAreaInfo> tooLong = kThreeHosts;
    // A 60-letter label makes the name longer than the column. The write fails with code -2 and
    // names step 2, yet the three earlier hosts and the earlier refresh time remain.
    tooLong.push_back({"https://" + QString(60, 'a') + ".example", 1, 1});
    const CdnRefreshResult result = WriteCdnHosts(db.Set(), QDateTime::currentDateTime(), tooLong);
    EXPECT_EQ(result.code, -2);
    EXPECT_EQ(result.text, "Сбой при обновлении списка CDN-площадок (2).");
    EXPECT_EQ(FreeHosts(db).size(), 3);
    QDateTime when;
    ASSERT_TRUE(ReadLastCdnRefresh(db.Set(), &when));
    EXPECT_LE(std::abs(when.msecsTo(earlier)), 1);
    EXPECT_EQ(FirstFreeCdnHost(db.Set()), "https://cdn02.example");
}

TEST(CdnHosts, ADatabaseWithoutTheHostTablesFailsCleanly) {
    SchemaDb db(Layout::Prepared); // the core layout: no host tables yet
    ASSERT_FALSE(db.HasTable("CDN_AREAS"));
    QDateTime when = QDateTime::currentDateTime();
    // Without the tables the read returns false and makes the passed time invalid. The host lookup
    // gives an empty name, unblocking and blocking return normally, and the write reports -1 for
    // step 1.
    EXPECT_FALSE(ReadLastCdnRefresh(db.Set(), &when));
    EXPECT_FALSE(when.isValid());
    EXPECT_EQ(FirstFreeCdnHost(db.Set()), "");
    UnblockStaleCdnHosts(db.Set());
    BlockCdnHost(db.Set(), "https://cdn01.example");
    const CdnRefreshResult result = WriteCdnHosts(db.Set(), QDateTime::currentDateTime(), kThreeHosts);
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.text, "Сбой при обновлении списка CDN-площадок (1).");
    // The connection keeps working after the failures.
    EXPECT_EQ(db.One("SELECT 7 FROM RDB$DATABASE").AsInt(), 7);
}
