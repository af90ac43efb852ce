// Printed receipts recorded into a real database: what the books hold for each kind of receipt,
// the stock each moves, the sold codes, and the faults after which nothing is half-written and the
// pending journal still holds the receipt until a later try records it exactly once.
#include "register/ReceiptRecording.h"

#include "db/StatementAccess.h"
#include "db/UpgradeSchema.h"
#include "register/PendingReceipts.h"
#include "register/ReceiptRecorder.h"
#include "support/DataModuleFixture.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <thread>

namespace orkal::kkt {
namespace {

// Builds an ordinary good line with kind "1", VAT code "1" and the same text as base and sale
// price. The unit is "0" unless a weighed unit such as "11" is passed. An empty id is a line with
// no catalogue good.
FiscalPosition Position(const QString& id, const QString& name, const QString& price, const QString& quantity,
                        const QString& unit = "0") {
    FiscalPosition p;
    p.goodId = id;
    p.name = name;
    p.kind = "1";
    p.basePrice = price;
    p.price = price;
    p.quantity = quantity;
    p.vatCode = "1";
    p.unitCode = unit;
    return p;
}

// A marked line has kind "33", the mark type as text and the full code. Its gtin is the 14
// characters after the code's first two, so dm29 gives "04600439931256".
FiscalPosition Marked(const QString& id, int markType, const QString& code, const QString& quantity = "1",
                      const QString& unit = "0") {
    FiscalPosition p = Position(id, "Маркированный", "100.00", quantity, unit);
    p.kind = "33";
    p.markType = QString::number(markType);
    p.markCode = code;
    p.gtin = code.mid(2, 14);
    p.serial = code.mid(18, 13);
    return p;
}

// Every receipt built here is already printed. The static counter gives each call, across all
// tests in the process, its own fiscal document number and a fiscal sign of 3000000000 plus that
// number; the first call yields "1" and "3000000001". Tests that need a receipt to be new again
// change the number themselves. The defaults, operation 1 and payment sign 4, make a sale paid in
// full.
ReceiptToRecord Receipt(const FiscalPositions& positions, int operation = 1, int sign = 4) {
    ReceiptToRecord r;
    r.header.operationType = operation;
    r.header.paymentMethodSign = sign;
    r.header.taxSystem = 1;
    r.header.cashierName = " Зайцева Н.В. ";
    r.positions = positions;
    // Read by the header test in this order: full sum, cash, cashless, advance. "- " leaves a
    // field empty, recorded as 0.00 for a payment and NULL for the advance.
    r.summary = {"100.00", "100.00", "- ", "- ", "- ", "- "};
    static int number = 0;
    r.printed.outcome = PrintedReceipt::Outcome::Printed;
    r.printed.fiscalDocNum = QString::number(++number);
    r.printed.fiscalSign = QString::number(3000000000LL + number);
    // The seconds are not kept: the header test expects 10:05:00 in DOC_TIME_T.
    r.printed.registerTime = QDateTime(QDate(2026, 12, 13), QTime(10, 5, 7));
    return r;
}

class Recording : public orkal::testing::DataModuleFixture {
protected:
    // The schema is upgraded before the recorder exists, and the recorder writes through the main
    // connection that SetUp opened, so the tests' queries read what it recorded.
    void SetUp() override {
        DataModuleFixture::SetUp();
        ASSERT_TRUE(db::UpgradeSchema(*module));
        recorder = std::make_unique<ReceiptRecorder>(module->Main(), journal);
    }

    // The fractional flag is stored as the text "да" or "нет" and the count exactly as given, so a
    // test can seed an unreadable stock.
    void Good(int id, const QString& count, bool fractional = false, int markType = 0, int unit = 0) {
        Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_W, GOOD_COUNT, GOOD_MARKTYPE, GOOD_EDIZM_FFD, "
             "GOOD_ISGOOD, GOOD_PRICE) VALUES (?, ?, ?, ?, ?, ?, 1, '100.00')",
             {id, QString("Товар %1").arg(id), fractional ? "да" : "нет", count, markType, unit});
    }

    // Stock is returned as the stored text, so the expected values are exact decimals such as
    // "3.755" or "3.250".
    QString Stock(int id) { return Scalar("SELECT GOOD_COUNT FROM GOODS WHERE GOOD_ID = ?", {id}); }

    // The table name is pasted into the SQL, so only fixed table names from these tests are
    // passed.
    int Count(const QString& table) { return Scalar("SELECT COUNT(*) FROM " + table).toInt(); }

    // Journals the receipt as printed and records it.
    ReceiptRecorder::Outcome Record(const ReceiptToRecord& r) {
        QString error;
        // Begin journals the receipt and MarkPrinted flags it printed. Only marked entries count
        // as outstanding, so Record meets the entry in the state a real print leaves it.
        const QString id = journal.Begin(r, &error);
        EXPECT_FALSE(id.isEmpty()) << error.toStdString();
        EXPECT_TRUE(journal.MarkPrinted(id, r).isEmpty());
        return recorder->Record(id, r);
    }

    orkal::testing::TempFolder folder;
    // folder is declared before journal and so is built first; its path exists when this
    // initialiser runs.
    PendingReceipts journal{folder.File("pending")};
    std::unique_ptr<ReceiptRecorder> recorder; // on the module SetUp connects
};

TEST_F(Recording, TheHeaderKeepsWhatTheRegisterAndTheSummaryWindowSaid) {
    ReceiptToRecord plain = Receipt({Position("", "Доставка", "100.00", "1")});
    ASSERT_TRUE(Record(plain).documentId);
    // Joining the columns with '|' lets one scalar check them all. The expected row has type 3,
    // check type 1, the time cut to minutes, cash 100.00, cashless "- " as 0.00 and the cashier
    // trimmed.
    const QString columns =
        "SELECT DOC_TYPE || '|' || DOC_CHECK_TYPE || '|' || DOC_NUMBER || '|' || DOC_FPD || '|' || "
        "DOC_DATE_D || '|' || DOC_TIME_T || '|' || DOC_SUMM_FULL || '|' || DOC_PAY_NAL || '|' || "
        "DOC_PAY_EL || '|' || DOC_USER || '|' || DOC_SNO FROM DOCUMENTS WHERE DOC_NUMBER = ?";
    EXPECT_EQ(Scalar(columns, {plain.printed.fiscalDocNum.toInt()}),
              QString("3|1|%1|%2|2026-12-13|10:05:00.0000|100.00|100.00|0.00|Зайцева Н.В.|1")
                  .arg(plain.printed.fiscalDocNum, plain.printed.fiscalSign));
    // Scalar shows NULL as "<null>": a plain sale stores no advance and no buyer.
    EXPECT_EQ(Scalar("SELECT DOC_PAY_ADVANCE FROM DOCUMENTS WHERE DOC_NUMBER = ?",
                     {plain.printed.fiscalDocNum.toInt()}),
              "<null>");
    EXPECT_EQ(Scalar("SELECT DOC_BUYER_NAME FROM DOCUMENTS WHERE DOC_NUMBER = ?",
                     {plain.printed.fiscalDocNum.toInt()}),
              "<null>");

    // A legal entity with a long name, a prepayment, an apostrophe kept as one.
    ReceiptToRecord legal = Receipt({Position("", "Чай д'Артаньян", "100.00", "1")});
    // Only with legalEntity set are the buyer's name and INN expected in the header.
    legal.header.legalEntity = true;
    legal.header.buyerName = "Общество с ограниченной ответственностью «Торговый дом „Северное сияние“»";
    legal.header.buyerInn = "7707083893";
    legal.summary = {"100.00", "- ", "60.00", "40.00", "- ", "- "};
    ASSERT_TRUE(Record(legal).documentId);
    const int n = legal.printed.fiscalDocNum.toInt();
    EXPECT_EQ(Scalar("SELECT DOC_BUYER_NAME FROM DOCUMENTS WHERE DOC_NUMBER = ?", {n}),
              legal.header.buyerName);
    EXPECT_EQ(Scalar("SELECT DOC_BUYER_INN FROM DOCUMENTS WHERE DOC_NUMBER = ?", {n}), "7707083893");
    // From the summary {"100.00", "- ", "60.00", "40.00"}, cash "- " becomes 0.00, cashless is
    // 60.00 and the advance 40.00.
    EXPECT_EQ(Scalar("SELECT DOC_PAY_NAL || '|' || DOC_PAY_EL || '|' || DOC_PAY_ADVANCE FROM DOCUMENTS WHERE "
                     "DOC_NUMBER = ?",
                     {n}),
              "0.00|60.00|40.00");
    EXPECT_EQ(Scalar("SELECT DD_GOOD_NAME FROM DOCUMENTS_DETAIL D JOIN DOCUMENTS ON DOC_ID = DD_DOC_ID WHERE "
                     "DOC_NUMBER = ?",
                     {n}),
              "Чай д'Артаньян");
    // Once recorded, the receipt's journal entry is removed.
    EXPECT_TRUE(journal.Entries().empty());
}

// Each case seeds a good, records one line against it and checks the stock text. A sale of 3 takes
// 10 to 7 and its return gives 13. An expense of 2 gives 12 and its return 8. A weighed return
// gives 2.5 + 1.255 = 3.755. Unreadable stock counts as 0, so a sale of 1 leaves "-1". Payment
// sign 1 moves nothing.
TEST_F(Recording, StockMovesByOperationMarkTypeAndUnit) {
    struct Case {
        const char* what;
        std::function<void(int id)> good;
        std::function<FiscalPosition(const QString& id)> position;
        int operation;
        int sign;
        QString after;
    };
    const QString dm29 = "0104600439931256JgXJ5.T112345"; // a 29-character tobacco code
    // Each helper returns a seeding function, so the good is created under the id the loop assigns
    // to that case.
    const auto piece = [this](const QString& count) { return [=, this](int id) { Good(id, count); }; };
    const auto weighed = [this](const QString& count) {
        return [=, this](int id) { Good(id, count, true); };
    };
    const auto marked = [this](const QString& count, int type, bool fractional = false) {
        return [=, this](int id) { Good(id, count, fractional, type); };
    };
    const Case cases[] = {
        {"a sale of pieces", piece("10"), [](const QString& id) { return Position(id, "x", "10.00", "3"); },
         1, 4, "7"},
        {"a return of a sale of pieces", piece("10"),
         [](const QString& id) { return Position(id, "x", "10.00", "3"); }, 2, 4, "13"},
        {"an expense adds", piece("10"), [](const QString& id) { return Position(id, "x", "10.00", "2"); }, 3,
         4, "12"},
        {"a return of an expense takes off", piece("10"),
         [](const QString& id) { return Position(id, "x", "10.00", "2"); }, 4, 4, "8"},
        {"a return of a weighed sale", weighed("2.5"),
         [](const QString& id) { return Position(id, "x", "10.00", "1.255", "11"); }, 2, 4, "3.755"},
        {"unreadable stock counts as 0", piece("много"),
         [](const QString& id) { return Position(id, "x", "10.00", "1"); }, 1, 4, "-1"},
        {"a prepayment moves nothing", piece("10"),
         [](const QString& id) { return Position(id, "x", "10.00", "3"); }, 1, 1, "10"},
        {"a tobacco pack", marked("50", 4),
         [&](const QString& id) {
             // packUnits "1" takes one pack off, 50 to 49. The block below with packUnits "10"
             // takes 10 off, 50 to 40, although its quantity is "1".
             FiscalPosition p = Marked(id, 4, dm29);
             p.packUnits = "1";
             return p;
         },
         1, 4, "49"},
        {"a tobacco block of ten, whatever the quantity says", marked("50", 4),
         [&](const QString& id) {
             FiscalPosition p = Marked(id, 4, dm29, "1");
             p.packUnits = "10";
             return p;
         },
         1, 4, "40"},
        {"a part of a pack of a good sold in fractions", marked("5", 5, true),
         [&](const QString& id) {
             // A part "2/10" of a fractional type 5 good with quantity 2 is expected to leave the
             // stock of 5 as it was.
             FiscalPosition p = Marked(id, 5, dm29);
             p.part = "2/10";
             p.quantity = "2";
             return p;
         },
         1, 4, "5"},
        {"mark type 16 sold by the piece", marked("8", 16),
         [&](const QString& id) { return Marked(id, 16, dm29); }, 1, 4, "7"},
        {"mark type 16 returned", marked("8", 16), [&](const QString& id) { return Marked(id, 16, dm29); }, 2,
         4, "8"},
        {"a marked good by weight", marked("4.000", 17, true),
         [&](const QString& id) { return Marked(id, 17, dm29, "0.750", "11"); }, 1, 4, "3.250"},
        {"mark type 2 leaves the stock", marked("8", 2),
         [&](const QString& id) { return Marked(id, 2, dm29); }, 1, 4, "8"},
    };
    // Ids run from 101 upward, as the goods of earlier cases stay in the database for the rest of
    // the test.
    int id = 100;
    for (const Case& c : cases) {
        ++id;
        c.good(id);
        const auto outcome = Record(Receipt({c.position(QString::number(id))}, c.operation, c.sign));
        // ASSERT stops at the first receipt not recorded and prints its case with the recorder's
        // error.
        ASSERT_TRUE(outcome.documentId) << c.what << ": " << outcome.error.toStdString();
        EXPECT_EQ(Stock(id), c.after) << c.what;
    }
}

// An advance line, kind "10" with payment sign 3, refers to no good and is stored with DD_GOOD_ID
// 0. Good 1 is seeded only to show that its stock of 10 is untouched.
TEST_F(Recording, AnAdvanceIsOneLineOfGoodZeroAndTouchesNoStock) {
    Good(1, "10");
    FiscalPosition advance = Position("", "", "500.00", "1");
    advance.kind = "10";
    ReceiptToRecord r = Receipt({advance}, 1, 3);
    ASSERT_TRUE(Record(r).documentId);
    EXPECT_EQ(
        Scalar("SELECT DD_GOOD_ID || '|' || DD_GOOD_PAYTYPE || '|' || DD_GOOD_TYPE FROM DOCUMENTS_DETAIL"),
        "0|3|10");
    EXPECT_EQ(Stock(1), "10");
}

TEST_F(Recording, SoldCodesAreTheIdentificationPartsOfSalesOnly) {
    // Character 29 is the group separator that ends the identification part of longCode.
    const QString gs(QChar(29));
    const QString dm29 = "0104600439931256JgXJ5.T112345";
    const QString longCode = "0104650117240408215Qbag!" + gs + "93Zjqw";
    const QString noSeparator = "010465011724040821" + QString(20, 'A');
    FiscalPosition part = Marked("1", 5, longCode);
    part.part = "1/4";
    ASSERT_TRUE(Record(Receipt({Marked("1", 4, dm29), part, Marked("1", 5, noSeparator),
                                Position("", "x", "1", "1")}))
                    .documentId);
    // Three rows, in line order. dm29 gives its first 21 characters with no fraction. longCode
    // gives everything before the separator with "1/4". The code without a separator gives an
    // empty part. The unmarked line writes no row.
    EXPECT_EQ(Scalar("SELECT LIST(IDENTCODE || '=' || FRACTIONALCOUNT, ';') FROM MARKCODESOLD"),
              "0104600439931256JgXJ5=;0104650117240408215Qbag!=1/4;=");
    // A return writes none.
    ASSERT_TRUE(Record(Receipt({Marked("1", 4, "0104600439931256ZZZZZ.T112345")}, 2)).documentId);
    // The return adds no row, so the count stays at three.
    EXPECT_EQ(Count("MARKCODESOLD"), 3);
    // The detail line keeps the full code of the part, separator included.
    EXPECT_EQ(
        Scalar(
            "SELECT DD_DM_FULL FROM DOCUMENTS_DETAIL WHERE DD_MARKTYPE = 5 AND DD_FRACTIONAL_COUNT = '1/4'"),
        longCode);
}

// Each fault is a trigger raising E_TEST. recorded counts the receipts already in the books, so
// every pass checks that its own failure added nothing to them.
TEST_F(Recording, ARefusedLineOrStockWritesNothingAndTheJournalKeepsItUntilALaterTryRecordsItOnce) {
    Good(1, "10");
    Good(2, "10");
    Good(3, "10");
    Exec("CREATE EXCEPTION E_TEST 'refused'");
    ReceiptToRecord r = Receipt({Position("1", "первая", "10", "1"), Position("2", "вторая", "10", "1"),
                                 Position("3", "третья", "10", "1")});
    struct Fault {
        const char* what;
        const char* create;
        const char* drop;
        QString message;
    };
    // The messages are pinned exactly, blanks and line breaks included; each differs by where the
    // write was refused.
    const Fault faults[] = {
        {"the third line refused",
         "CREATE TRIGGER T_TEST FOR DOCUMENTS_DETAIL BEFORE INSERT AS BEGIN IF (NEW.DD_GOOD_NAME = 'третья') "
         "THEN "
         "EXCEPTION E_TEST; END",
         "DROP TRIGGER T_TEST",
         " При записи чека в БД произошла ошибка.     \r\n\r\n Чек не будет записан в БД. "},
        {"the stock of the second good refused",
         "CREATE TRIGGER T_TEST FOR GOODS BEFORE UPDATE AS BEGIN IF (NEW.GOOD_ID = 2) THEN EXCEPTION E_TEST; "
         "END",
         "DROP TRIGGER T_TEST",
         " При записи чека в БД произошел сбой.      \r\n\r\n Чек не будет зафиксирован в БД.     "},
        {"the header refused",
         "CREATE TRIGGER T_TEST FOR DOCUMENTS BEFORE INSERT AS BEGIN EXCEPTION E_TEST; END",
         "DROP TRIGGER T_TEST", " При записи чека в БД произошла ошибка.     "},
    };
    int recorded = 0;
    for (const Fault& f : faults) {
        Exec(f.create);
        QString error;
        const QString id = journal.Begin(r, &error);
        ASSERT_TRUE(journal.MarkPrinted(id, r).isEmpty());
        const auto outcome = recorder->Record(id, r);
        EXPECT_FALSE(outcome.documentId) << f.what;
        EXPECT_EQ(outcome.error, f.message + ReceiptRecorder::kKeptText) << f.what;
        // On the first pass, 0 documents and 0 lines mean the header and the earlier lines were
        // rolled back with the refused part.
        EXPECT_EQ(Count("DOCUMENTS"), recorded) << f.what << ": nothing half-written";
        EXPECT_EQ(Count("DOCUMENTS_DETAIL"), 3 * recorded) << f.what;
        // Good 1, the first line's good, still has its count from before this receipt, so its
        // stock move was undone too.
        EXPECT_EQ(Stock(1), QString::number(10 - recorded)) << f.what;
        // The failed receipt stays in the journal and counts as outstanding.
        ASSERT_EQ(journal.Waiting().size(), 1u) << f.what;
        EXPECT_EQ(journal.Outstanding(), 1) << f.what;

        // Still refused: the next try leaves it waiting; once the fault is gone it is recorded once.
        EXPECT_EQ(recorder->RecordWaiting(), 0) << f.what;
        Exec(f.drop);
        // RecordWaiting returns how many waiting receipts it recorded: 1 once the trigger is
        // dropped, then 0 because the journal is empty.
        EXPECT_EQ(recorder->RecordWaiting(), 1) << f.what;
        EXPECT_EQ(recorder->RecordWaiting(), 0) << f.what;
        ++recorded;
        EXPECT_EQ(Count("DOCUMENTS"), recorded) << f.what;
        EXPECT_EQ(Count("DOCUMENTS_DETAIL"), 3 * recorded) << f.what;
        // Good 3, on the last line, has moved once for each receipt recorded so far.
        EXPECT_EQ(Stock(3), QString::number(10 - recorded)) << f.what;
        EXPECT_TRUE(journal.Entries().empty()) << f.what;
        // The next fault records the receipt again under a new number.
        r.printed.fiscalDocNum = QString::number(r.printed.fiscalDocNum.toInt() + 100);
    }
}

// The trigger refuses only codes beginning with the A variant. The receipt is still recorded with
// no error and both lines, and only the B code is saved.
TEST_F(Recording, ARefusedSoldCodeIsSkippedAndTheReceiptIsRecorded) {
    Exec("CREATE EXCEPTION E_CODE 'refused'");
    Exec("CREATE TRIGGER T_CODE FOR MARKCODESOLD BEFORE INSERT AS BEGIN IF (NEW.IDENTCODE STARTING WITH "
         "'0104600439931256A') "
         "THEN EXCEPTION E_CODE; END");
    const auto outcome = Record(Receipt(
        {Marked("1", 4, "0104600439931256AAAAA.T112345"), Marked("1", 4, "0104600439931256BBBBB.T112345")}));
    EXPECT_TRUE(outcome.documentId);
    EXPECT_TRUE(outcome.error.isEmpty());
    EXPECT_EQ(Scalar("SELECT LIST(IDENTCODE) FROM MARKCODESOLD"), "0104600439931256BBBBB");
    EXPECT_EQ(Count("DOCUMENTS_DETAIL"), 2);
}

TEST_F(Recording, TheSoldCodesAreCommittedWithTheReceipt) {
    // Every commit of the database must find the receipt's codes beside the receipt itself: a
    // receipt committed without them (a stop before they followed) is refused.
    Exec("CREATE EXCEPTION E_APART 'the receipt without its codes'");
    // The trigger runs at every commit and fails it when DOCUMENTS has a row but MARKCODESOLD has
    // none. Had the header been committed before its code, Record would report a failure.
    Exec("CREATE TRIGGER T_TOGETHER ACTIVE ON TRANSACTION COMMIT AS BEGIN "
         "IF (EXISTS (SELECT 1 FROM DOCUMENTS) AND NOT EXISTS (SELECT 1 FROM MARKCODESOLD)) THEN "
         "EXCEPTION E_APART; END");
    module->Main().database.Disconnect(); // the database's own triggers are taken at the attachment
    module->Main().database.Connect();
    const auto outcome = Record(Receipt({Marked("1", 4, "0104600439931256CCCCC.T112345")}));
    ASSERT_TRUE(outcome.documentId) << outcome.error.toStdString();
    EXPECT_EQ(Scalar("SELECT LIST(IDENTCODE) FROM MARKCODESOLD"), "0104600439931256CCCCC");
    Exec("DROP TRIGGER T_TOGETHER");
}

// Two attachments each write 25 receipts of one piece and 0.250 kg of the same two goods at once.
// The stock must come to 100 - 50 = 50 and 50.000 - 50 × 0.250 = 37.500, so neither till's update
// is lost.
TEST_F(Recording, TwoTillsSellingTheSameGoodAtOnceLoseNoSale) {
    Good(1, "100");
    Good(2, "50.000", true);
    constexpr int kReceipts = 25;
    // The second till: an attachment of its own on the same database.
    db::ConnectionSet other;
    other.SetParams(module->Settings().ConnectParams());
    other.database.Connect();
    // sell writes through db::WriteReceipt directly. For each line, its callback is given that
    // line's good stock and index and computes the move as a sale (1) paid in full (4).
    const auto sell = [](db::ConnectionSet& till, int first) {
        for (int i = 0; i < kReceipts; ++i) {
            ReceiptToRecord r = Receipt(
                {Position("1", "штучный", "10.00", "1"), Position("2", "весовой", "10.00", "0.250", "11")});
            // The tills use numbers from 10000 and 20000, so their receipts never share a number.
            r.printed.fiscalDocNum = QString::number(first + i);
            db::WriteReceipt(till, DocumentHeaderOf(r), DocumentLinesOf(r),
                             [&r](const db::GoodStock& good, std::size_t line) {
                                 return StockMoveOf(good, r.positions[line], 1, 4);
                             });
        }
    };
    // An exception cannot leave the thread, so it is caught and stored, then checked after join on
    // the test's thread.
    std::exception_ptr failed;
    std::thread second([&] {
        try {
            sell(other, 10000);
        } catch (...) {
            failed = std::current_exception();
        }
    });
    sell(module->Main(), 20000);
    second.join();
    ASSERT_FALSE(failed) << "the second till's receipts were all recorded";
    EXPECT_EQ(Count("DOCUMENTS"), 2 * kReceipts);
    EXPECT_EQ(Stock(1), "50");
    EXPECT_EQ(Stock(2), "37.500");
}

TEST_F(Recording, ABrokenConnectionKeepsTheReceiptAndAReceiptAlreadyInTheBooksIsNotWrittenAgain) {
    const ReceiptToRecord r = Receipt({Position("", "Услуга", "100.00", "1")});
    // The database goes away under the open program (a server stopped, a disk unmounted).
    const QString file = module->Settings().ConnectParams().address;
    // All connections are dropped before the file is renamed away, so the next connection attempt
    // finds no database and the write fails.
    module->DisconnectAll();
    ASSERT_TRUE(QFile::rename(file, file + ".away"));
    const auto outcome = Record(r);
    EXPECT_FALSE(outcome.documentId);
    EXPECT_EQ(journal.Waiting().size(), 1u);
    // A retry while the file is away records nothing and the entry keeps waiting.
    EXPECT_EQ(recorder->RecordWaiting(), 0);
    // Dropped again so that the next try opens a new connection to the restored file.
    module->DisconnectAll();
    ASSERT_TRUE(QFile::rename(file + ".away", file));
    EXPECT_EQ(recorder->RecordWaiting(), 1);
    EXPECT_EQ(Count("DOCUMENTS"), 1);
    QString error;

    // Written, but the journal entry survived (a crash before its removal): found, not doubled.
    const QString again = journal.Begin(r, &error);
    ASSERT_TRUE(journal.MarkPrinted(again, r).isEmpty());
    EXPECT_EQ(recorder->RecordWaiting(), 1);
    EXPECT_EQ(Count("DOCUMENTS"), 1);
    EXPECT_TRUE(journal.Entries().empty());
}

TEST(PendingJournal, KeepsEveryFieldOrdersByAgeAndSurvivesWhatItCannotRead) {
    orkal::testing::TempFolder folder;
    PendingReceipts journal(folder.File("pending"));
    ReceiptToRecord r = Receipt({Marked("7", 4, "0104600439931256JgXJ5.T112345")}, 2, 4);
    r.positions[0].industryAttribute = "mode=1&id=2";
    r.header.buyerName = "ООО \"Кавычки\"";
    r.header.legalEntity = true;
    QString error;
    const QString first = journal.Begin(r, &error);
    ASSERT_FALSE(first.isEmpty()) << error.toStdString();
    const ReceiptToRecord other = Receipt({Position("", "x", "1", "1")});
    const QString second = journal.Begin(other, &error);
    // Begun but not marked printed, neither entry is outstanding yet.
    EXPECT_EQ(journal.Outstanding(), 0) << "on their way to the register: not yet owed to the books";
    ASSERT_TRUE(journal.MarkPrinted(second, other).isEmpty());
    // The second receipt is marked before the first, yet Waiting lists the first one first, so the
    // order follows Begin rather than MarkPrinted.
    ASSERT_TRUE(journal.MarkPrinted(first, r).isEmpty());

    const std::vector<PendingReceipts::Entry> waiting = journal.Waiting();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0].id, first) << "oldest first";
    // The entry read back keeps the positions, the quoted buyer name, the operation, the fiscal
    // sign, the register time and the summary.
    EXPECT_EQ(waiting[0].receipt.positions, r.positions);
    EXPECT_EQ(waiting[0].receipt.header.buyerName, r.header.buyerName);
    EXPECT_EQ(waiting[0].receipt.header.operationType, 2);
    EXPECT_EQ(waiting[0].receipt.printed.fiscalSign, r.printed.fiscalSign);
    EXPECT_EQ(waiting[0].receipt.printed.registerTime, r.printed.registerTime);
    EXPECT_EQ(waiting[0].receipt.summary.cash, "100.00");

    // A broken file (a disk fault) is named and the rest still read.
    QFile broken(QDir(journal.Folder()).filePath("00000000-broken.receipt.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The file holds truncated JSON. Entries still returns both good entries and names the one
    // file it could not read.
    broken.write("{\"format\":1,\"id\"");
    broken.close();
    QStringList unreadable;
    EXPECT_EQ(journal.Entries(&unreadable).size(), 2u);
    EXPECT_EQ(unreadable.size(), 1);

    // Remove returns an empty string on success, and the journal is then empty.
    ASSERT_TRUE(journal.Remove(first).isEmpty());
    ASSERT_TRUE(journal.Remove(second).isEmpty());
    EXPECT_TRUE(journal.Waiting().empty());
}

TEST(PendingJournal, AFolderThatCannotBeWrittenRefusesWithTheReason) {
    orkal::testing::TempFolder folder;
    QFile blocker(folder.File("pending"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    PendingReceipts journal(folder.File("pending"));
    QString error;
    // With a plain file where the folder should be, Begin gives an empty id and a reason in error.
    // The empty receipt is enough, as nothing is written.
    EXPECT_TRUE(journal.Begin(Receipt({}), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace orkal::kkt
