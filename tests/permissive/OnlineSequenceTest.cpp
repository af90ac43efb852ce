// A unit's permissive check as the scan dialog and the entry line run it: what the cashier sees,
// whether the unit goes on, the local module when no answer came, and the day file of the log.
#include "permissive/OnlineSequence.h"

#include "PermissiveFixture.h"
#include "net/HttpExchangeLog.h"

#include <QRegularExpression>

using namespace orkal;
using namespace orkal::testing;
using permissive::CheckPath;
using sale::OnlineStep;

namespace {

using json = nlohmann::json;

// Marking code with character 29 (the group separator) before its tail; its GTIN is not the one
// the tests' "sold" rule names, so the simulator allows it.
const QString kCode = QString("0104600000000097215abcdefghijk") + QChar(29) + "93dGVz";
// Same serial and tail as kCode, but with the GTIN 04600000000042 that the "sold" rule matches, so
// the check refuses this unit.
const QString kSoldCode = QString("0104600000000042215abcdefghijk") + QChar(29) + "93dGVz";

// What the cashier saw, in order.
struct SeenScreen {
    // Each callback appends one formatted line, so a test can compare the whole list with the
    // screens it expects, in call order.
    QStringList seen;
    // The callbacks capture this, so the SeenScreen must outlive every check run with them; as a
    // fixture member it lives for the whole test.
    permissive::CheckScreen Screen() {
        permissive::CheckScreen s;
        s.showPanel = [this](const permissive::PanelLook& p) {
            // Yields "panel <colour>[ bold]: <text>", e.g. "panel green: ..." for a green panel
            // that is not bold.
            seen << "panel " + p.colour + (p.bold ? " bold" : "") + ": " + p.text;
        };
        s.restorePanel = [this] { seen << "restore"; };
        // The caption may be empty: the fallback cases expect "error : ..." with nothing before
        // the colon.
        s.showError = [this](const QString& caption, const QString& text) {
            seen << "error " + caption + ": " + text;
        };
        s.showWarning = [this](const QString& text) { seen << "warning: " + text; };
        return s;
    }
};

sale::ScannedUnit UnitOf(const QString& code) {
    sale::ScannedUnit unit;
    unit.formattedCode = code;
    unit.escapedCode = QString(code).replace(QChar(29), "\\u001d");
    unit.unitPrice = "89.90";
    return unit;
}

// A pair of shoes: mark type 5, checked offline in these tests.
db::CatalogueRecord Shoes() {
    db::CatalogueRecord good;
    good.name = "Туфли";
    // Mark type 5 is also Run's default offline set, so by default these shoes fall back to the
    // local module when no answer comes.
    good.markType = 5;
    good.price = "89.90";
    return good;
}

} // namespace

class OnlineSequence : public PermissiveFixture {
protected:
    // Each call gets a fresh CheckScreen from screen and the fixture's current service, so it must
    // follow Start; passing an empty offline set means the unit is not checked offline.
    OnlineStep Run(CheckPath path, sale::ScannedUnit& unit, marking::MarkTypeSet offline = {5}) {
        return permissive::RunOnlineCheck(*service, path, Shoes(), unit, offline, screen.Screen());
    }
    SeenScreen screen;
};

TEST_F(OnlineSequence, AnAllowedUnitGoesOnWithItsRequisiteAndLeavesNoFile) {
    // The only rule marks GTIN ...042 sold, so kCode is allowed.
    Start({{"codes", {{"rules", {{{"gtin", "04600000000042"}, {"sold", true}}}}}}});
    Refresh();
    // Both paths give the same outcome and requisite but show different texts, and only the entry
    // line restores the panel at the end.
    for (CheckPath path : {CheckPath::ScanDialog, CheckPath::EntryLine}) {
        screen.seen.clear();
        sale::ScannedUnit unit = UnitOf(kCode);
        EXPECT_EQ(Run(path, unit), OnlineStep::GoOn);
        // "UUID=" at the start with "&Time=" inside marks an online answer; a local module's
        // decision adds "&Inst=" instead, as the later tests check.
        EXPECT_TRUE(unit.permissive.startsWith("UUID=")) << unit.permissive.toStdString();
        EXPECT_TRUE(unit.permissive.contains("&Time="));
        EXPECT_EQ(screen.seen,
                  path == CheckPath::ScanDialog
                      ? QStringList({"panel blue: Выполняю проверку допустимости продажи",
                                     "panel green: Проверка допустимости продажи ВЫПОЛНЕНА"})
                      : QStringList({"panel blue: Выполняю онлайн-проверку кода маркировки",
                                     "panel green: Онлайн-проверка КМ: продажа РАЗРЕШЕНА", "restore"}));
    }
    // An allowed unit logs nothing. DayFile also returns an empty string when the file cannot be
    // opened, so a missing file passes too.
    EXPECT_EQ(DayFile(), "");
}

TEST_F(OnlineSequence, ASoldUnitIsRefusedAndTheExchangeGoesToTheDayFile) {
    Start({{"codes", {{"rules", {{{"gtin", "04600000000042"}, {"sold", true}}}}}}});
    Refresh();
    sale::ScannedUnit unit = UnitOf(kSoldCode);
    EXPECT_EQ(Run(CheckPath::ScanDialog, unit), OnlineStep::DropScan);
    // A refused unit keeps an empty requisite.
    EXPECT_EQ(unit.permissive, "");
    EXPECT_EQ(
        screen.seen,
        (QStringList{"panel blue: Выполняю проверку допустимости продажи", "panel red: ПРОДАЖА ЗАПРЕЩЕНА!",
                     "error Продажа запрещена!!!: Продажа этого экземпляра товара ЗАПРЕЩЕНА!\r\n\r\n"
                     "Код идентификации выведен из оборота."}));

    const QString file = DayFile();
    // "Requery  " starts each logged request and "Received  " its answer; one refusal logs exactly
    // one request.
    EXPECT_EQ(file.count("Requery  "), 1) << file.toStdString();
    // Any /cdn0N prefix is accepted, so the test does not depend on which listed host was asked.
    EXPECT_TRUE(file.contains(QRegularExpression("\nPOST /cdn0\\d/api/v4/true-api/codes/check HTTP/1.1\n")))
        << file.toStdString();
    EXPECT_TRUE(file.contains(R"({"codes":["0104600000000042215abcdefghijk\u001d93dGVz"]})"))
        << file.toStdString();
    // The key header is logged masked as ***, and the real token must appear nowhere in the file.
    EXPECT_TRUE(file.contains("X-API-KEY: ***"));
    EXPECT_FALSE(file.contains("test-token")) << "the token never reaches the file";
    EXPECT_TRUE(file.contains("Received  "));
    EXPECT_TRUE(file.contains("\"sold\":true"));
    // The request's own noise is left out (the answer's headers are kept, bar their own list).
    const QString sent =
        file.mid(file.indexOf("Requery  "), file.indexOf("Received  ") - file.indexOf("Requery  "));
    EXPECT_TRUE(sent.contains("X-API-KEY: ***")) << sent.toStdString();
    // Each name is matched at a line start and case-insensitively, so a header value merely
    // containing the word does not count.
    for (const char* dropped : {"Content-Type", "User-Agent", "Accept", "Connection"})
        EXPECT_FALSE(sent.contains(QString("\n") + dropped + ":", Qt::CaseInsensitive)) << dropped;

    // The entry line's own texts; the second refusal is appended to the same file.
    screen.seen.clear();
    // A fresh unit, so nothing from the first run carries over.
    unit = UnitOf(kSoldCode);
    // The entry line's error text differs from the dialog's in spacing and in a trailing line
    // break.
    EXPECT_EQ(Run(CheckPath::EntryLine, unit), OnlineStep::DropScan);
    EXPECT_EQ(
        screen.seen,
        (QStringList{"panel blue: Выполняю онлайн-проверку кода маркировки", "panel red: ПРОДАЖА ЗАПРЕЩЕНА!",
                     "error Продажа запрещена!!!: Продажа этого экземпляра товара ЗАПРЕЩЕНА!     "
                     "\r\n\r\nКод идентификации выведен из оборота.\r\n",
                     "restore"}));
    // The second exchange is appended: the first contents stay the file's prefix and the request
    // count becomes 2.
    EXPECT_TRUE(DayFile().startsWith(file));
    EXPECT_EQ(DayFile().count("Requery  "), 2);
}

TEST_F(OnlineSequence, NoAnswerInTimeFallsBackByTheSettings) {
    // Delays the code check's answer by 1200 ms, beyond the 300 ms timeout set below, so every
    // case goes without an answer.
    const json slowAnswer = {{"endpoint", "codes/check"}, {"action", "delay"}, {"delayMs", 1200}};
    struct Case {
        const char* name;
        json config;
        bool offlineType;
        bool block;
        OnlineStep step;
        QString shown; // the box the cashier saw last, or the requisite's start when the unit went on
    } const cases[] = {
        {"not checked offline", {}, false, false, OnlineStep::GoOn, ""},
        {"sale blocked without an answer",
         {},
         true,
         true,
         OnlineStep::DropScan,
         "error : Онлайн-проверка: результат НЕ получен.\r\nПродажа товара ЗАПРЕЩЕНА!"},
        {"the module allows it", {}, true, false, OnlineStep::GoOn, "UUID="},
        {"the module blocks it",
         {{"codes", {{"default", {{"lmIsBlocked", true}}}}}},
         true,
         false,
         OnlineStep::DropScan,
         "error : Результат офлайн-проверки:\r\nКИ 0104600000000097215abcdefghijk заблокирован по решению "
         "ОГВ."
         "\r\n\r\nПродажа товара НЕВОЗМОЖНА !"},
        {"the module is not ready",
         {{"localModule", {{"status", "initialization"}}}},
         true,
         false,
         OnlineStep::DropScan,
         "error : Не могу выполнить офлайн-проверку КИ.\r\nТекущий статус ''ЛМ ЧЗ '' - initialization\r\n\r\n"
         "Продажа товара НЕВОЗМОЖНА !"},
        {"the module fails",
         {{"faults", {{{"endpoint", "lm/status"}, {"status", 500}, {"body", "broken"}}}}},
         true,
         false,
         OnlineStep::DropScan,
         "error : Не могу выполнить офлайн-проверку КИ.\r\nbroken\r\n\r\nПродажа товара НЕВОЗМОЖНА !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case config written as {} is null, so it becomes an object; configs with their own
        // faults keep them, and the delay is appended after them.
        json config = c.config.is_null() ? json::object() : c.config;
        config["faults"].push_back(slowAnswer);
        // Each case restarts the simulator and removes today's day file, so DayFile shows only
        // this case's entries.
        sim.Stop();
        db.Exec("DELETE FROM CDN_UPDATE");
        QFile::remove(logs.File("Logs/" + QDate::currentDate().toString("yyyy_MM_dd") + ".txt"));
        Start(config);
        // Set after Start, because Start resets timeoutMs to 1500; SetOptions must run again for
        // the service to take the 300 ms and the case's blocking choice.
        options.timeoutMs = 300;
        options.blockSaleByLimitTime = c.block;
        service->SetOptions(options);
        Refresh();
        screen.seen.clear();
        sale::ScannedUnit unit = UnitOf(kCode);
        EXPECT_EQ(Run(CheckPath::ScanDialog, unit,
                      c.offlineType ? marking::MarkTypeSet{5} : marking::MarkTypeSet{}),
                  c.step);
        // The blue "checking" panel comes first and the red "no result" panel second in every
        // case.
        ASSERT_GE(screen.seen.size(), 2);
        EXPECT_EQ(screen.seen[1], "panel red: Допустимость продажи: результат НЕ получен");
        if (c.step == OnlineStep::GoOn) {
            // Only the requisite's start is compared: an empty prefix for the unit not checked
            // offline, "UUID=" for the module's allowance.
            EXPECT_EQ(unit.permissive.left(int(c.shown.size())), c.shown) << unit.permissive.toStdString();
            // "&Inst=" appears only when the local module decided, that is in the offline-type
            // cases.
            EXPECT_EQ(unit.permissive.contains("&Inst="), c.offlineType);
            EXPECT_EQ(DayFile(), "");
        } else {
            // All error boxes are joined with "|", so a case that showed more than one error would
            // not match its single expected text.
            EXPECT_EQ(screen.seen.filter("error ").join("|"), c.shown);
            EXPECT_EQ(unit.permissive, "");
            EXPECT_TRUE(DayFile().contains("Истекло время ожидания ответа от ГИС МТ"))
                << DayFile().toStdString();
        }
        // Falling back to the module first warns that an offline check is needed, then shows the
        // module's blue panel.
        if (c.offlineType && !c.block) {
            EXPECT_TRUE(screen.seen.contains("warning: Онлайн-проверка: результат не "
                                             "получен.\r\n\r\nТребуется выполнить ОФЛАЙН-проверку."));
            EXPECT_TRUE(screen.seen.contains("panel blue: Выполняю офлайн-проверку КМ"))
                << screen.seen.join("\n").toStdString();
        }
        // Blocking for lack of an answer writes the service's own note for that reason into the
        // day file.
        if (c.block) {
            EXPECT_TRUE(DayFile().contains(permissive::kBlockedForNoAnswerNote));
        }
    }
}

TEST_F(OnlineSequence, WithEveryHostBlockedTheLocalModuleDecidesUntilTheBlocksExpire) {
    Start({});
    Refresh();
    // Moving on from the current host until no next host is returned leaves all three hosts
    // flagged blocked, as the assertion then checks.
    while (!service->NextCdnHost(service->CurrentHost()).isEmpty()) {
    }
    ASSERT_EQ(db.Rows("SELECT COUNT(*) FROM CDN_AREAS WHERE CDN_BLOCKED = 1"), QStringList{"3"});
    // With blocking off, a unit without an online answer is sent to the local module.
    options.blockSaleByLimitTime = false;
    service->SetOptions(options);

    sale::ScannedUnit offline = UnitOf(kCode);
    EXPECT_EQ(Run(CheckPath::ScanDialog, offline), OnlineStep::GoOn) << screen.seen.join("\n").toStdString();
    EXPECT_TRUE(offline.permissive.contains("&Inst=")) << "the local module allowed it";
    // No code request reached the simulator: with every host blocked, the service asked the module
    // directly.
    EXPECT_TRUE(CodeRequests().empty());

    // A quarter of an hour later the hosts are free again and asked first.
    db.Exec("UPDATE CDN_AREAS SET BLOCKED_TIME = DATEADD(-16 MINUTE TO CAST('NOW' AS TIMESTAMP))");
    screen.seen.clear();
    sale::ScannedUnit online = UnitOf(kCode);
    EXPECT_EQ(Run(CheckPath::ScanDialog, online), OnlineStep::GoOn) << screen.seen.join("\n").toStdString();
    EXPECT_TRUE(online.permissive.startsWith("UUID=")) << online.permissive.toStdString();
    EXPECT_FALSE(online.permissive.contains("&Inst="));
    // Exactly one code request since the simulator started: the one from this second run.
    EXPECT_EQ(CodeRequests().size(), 1u);
}
