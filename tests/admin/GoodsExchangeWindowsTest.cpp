// The goods-file windows on a real database, the work on its worker thread, every box and file
// dialog answered through the door.
#include "admin/ExchangeWork.h"
#include "admin/uGoodsLoadSettings.h"
#include "admin/uProcessMovement.h"
#include "platform/CodePage1251.h"
#include "support/DataModuleFixture.h"
#include "support/PollUntil.h"
#include "support/ScriptedResponder.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <gtest/gtest.h>

using namespace orkal;
using admin::TfmGoodsLoadSettings;
using orkal::testing::PollUntil;
using orkal::testing::ScriptedResponder;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// Each wait in this file is bounded at two minutes, long enough for the 60,000-line and
// 40,000-line files to be worked through. A wait that runs out fails its expectation instead of
// hanging the run.
constexpr int kDeadlineMs = 120'000;

// Runs the window as the door would, shown until it closes itself.
int RunUntilClosed(QDialog& d) {
    // The dialog is shown modelessly, and qWaitFor keeps the event loop turning so the dialog's
    // own timers and the worker's signals are delivered. The dialog's result is handed back to the
    // responder as a modal run would return it. If the deadline passes, the failure names the
    // window by its title.
    d.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, kDeadlineMs))
        << d.windowTitle().toStdString();
    return d.result();
}

// Builds one line per code from `from` to `from + count - 1`, each ending in "\r\n". The barcode
// is "46" followed by the code padded to 11 digits. The price is the code modulo 500 plus ",50".
// For example, code 2999 gives price "499,50", which the first test finds stored as 499.50.
QString CsvLines(int from, int count) {
    QString text;
    for (int i = from; i < from + count; ++i)
        text += QString("%1;46%2;Товар %1;%3,50;товар;штучный;шт;;20%;\r\n")
                    .arg(i)
                    .arg(i, 11, 10, QChar('0'))
                    .arg(i % 500);
    return text;
}

// Each test adds a group with code 10 under the root, and a good with code 100 inside it carrying
// one barcode. That gives two GOODS rows, which is the "2 позиций" the Atol unload counts.
class GoodsExchangeWindows : public orkal::testing::DataModuleFixture {
protected:
    void SetUp() override {
        DataModuleFixture::SetUp();
        // GOOD_ISGOOD 0 makes this row a group, and parent 0 puts it directly under the root node
        // "Номенклатура".
        Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_PARENTGROUP) VALUES (10, 'Напитки', "
             "0, 0)");
        Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_W, GOOD_TYPE, GOOD_NALOG, GOOD_EDIZM, "
             "GOOD_EDIZM_FFD, GOOD_MARKTYPE, GOOD_ISGOOD, GOOD_PARENTGROUP) "
             "VALUES (100, 'Сок', '55.00', 'нет', 'Т', '1', 'шт', 0, 0, 1, 10)");
        // This is the barcode the first load replaces when it updates good 100.
        Exec("INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE) VALUES (100, '4600000000100')");
    }
    // These are the connection parameters of the main database. The windows and the work open
    // their own connection from them.
    platform::FbConnectParams Params() { return module->Main().database.Params(); }

    // The text is encoded in code page 1251 before it is written into the fixture's temporary
    // folder, and the full path is returned for the responder to give as the chosen file.
    QString WriteFile(const QString& name, const QString& text) {
        const QString path = tmp.File(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(platform::ToCp1251(text).value());
        return path;
    }

    // Everything a load may change.
    QStringList Catalogue() {
        // Each GOODS row becomes "id|name|price|parent", and each barcode becomes "id#barcode",
        // both in a fixed order. Two snapshots are therefore equal only when nothing a load
        // touches has changed, which is how the tests prove a rollback.
        QStringList rows;
        auto& q = db::StatementAccess::Query(module->Main());
        q.SetSql("SELECT GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_PARENTGROUP FROM GOODS ORDER BY GOOD_ID");
        for (q.Open(); !q.Eof(); q.Next())
            rows << q.Field(0).AsString() + "|" + q.Field(1).AsString() + "|" + q.Field(2).AsString() + "|" +
                        q.Field(3).AsString();
        q.SetSql("SELECT GOOD_ID, GOOD_BARCODE FROM GOODS_BARCODE ORDER BY GOOD_ID, GOOD_BARCODE");
        for (q.Open(); !q.Eof(); q.Next())
            rows << q.Field(0).AsString() + "#" + q.Field(1).AsString();
        // Committing ends the transaction these reads ran in. The next snapshot then starts a new
        // one and sees whatever the worker's connection has committed since.
        q.Close();
        module->Main().database.Commit();
        return rows;
    }

    // The window is shown before it is returned, so the isVisible checks on its group boxes
    // reflect the mode rather than a hidden parent.
    std::unique_ptr<TfmGoodsLoadSettings> Open(TfmGoodsLoadSettings::Mode mode) {
        auto window = std::make_unique<TfmGoodsLoadSettings>(Params(), mode);
        window->show();
        return window;
    }

    // Searches the whole tree for an item whose text matches the name exactly, and returns the
    // first match, or null when there is none.
    static QTreeWidgetItem* Node(TfmGoodsLoadSettings& w, const QString& name) {
        const auto found = w.TreeView1->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // A failed ASSERT here returns only from this helper, and the test goes on. The node is both
    // made current and selected, because the load button acts only when a node is selected.
    static void Select(TfmGoodsLoadSettings& w, const QString& name) {
        QTreeWidgetItem* node = Node(w, name);
        ASSERT_NE(node, nullptr) << name.toStdString();
        w.TreeView1->setCurrentItem(node);
        node->setSelected(true);
    }
    // The result box appears only after the work has ended. The function returns false if both
    // conditions do not hold before the deadline.
    static bool WaitResult(TfmGoodsLoadSettings& w) {
        return QTest::qWaitFor([&] { return !w.Running() && w.grbResult->isVisible(); }, kDeadlineMs);
    }
};

} // namespace

TEST_F(GoodsExchangeWindows, LoadModeShowsItsControlsAndLoadsIntoTheChosenGroup) {
    ScriptedResponder door;
    auto w = Open(TfmGoodsLoadSettings::kLoad);
    EXPECT_EQ(w->windowTitle(), "Загрузка товаров из файла csv");
    EXPECT_EQ(w->btnLoad->text(), "ЗАГРУЗИТЬ");
    EXPECT_TRUE(w->grbLoadMove->isVisible());
    EXPECT_FALSE(w->grbUnloadMove->isVisible());
    EXPECT_FALSE(w->grbResult->isVisible());
    EXPECT_FALSE(w->chAddHead->isVisible());
    ASSERT_EQ(w->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(w->TreeView1->topLevelItem(0)->text(0), "Номенклатура");
    EXPECT_EQ(w->listEdizm1->count(), w->listEdizm2->count());
    // Both unit lists hold the same number of entries, and the third entry reads "КГ".
    EXPECT_EQ(w->listEdizm1->item(2)->text(), "КГ");

    // Nothing is chosen yet: the button does nothing.
    w->TreeView1->clearSelection();
    // With no node selected, the click asks for no file, so no work starts.
    w->btnLoad->click();
    EXPECT_TRUE(door.FileDialogs().empty());

    Select(*w, "Напитки");
    // The first line updates the existing good 100 with a new name, price 60 and barcode "1". The
    // 2000 generated lines add codes 1000 to 2999. That gives 2001 lines read, 2000 loaded and 1
    // updated.
    door.ExpectFile(WriteFile("goods.csv", "100;1;Сок новый;60;т;ш;шт;;;\r\n" + CsvLines(1000, 2000)));
    w->btnLoad->click();
    ASSERT_EQ(door.FileDialogs().size(), 1u);
    EXPECT_EQ(door.FileDialogs()[0].caption, "Загрузить товары из файла...");
    // These checks run right after the click and before any event loop turn, so the window has
    // already entered its running state when the click returns.
    EXPECT_TRUE(w->Running());
    EXPECT_EQ(w->btnClose->text(), "ОСТАНОВИТЬ");
    EXPECT_FALSE(w->btnLoad->isEnabled());
    EXPECT_EQ(w->Label3->text(), "Идет загрузка. Ждите...");
    ASSERT_TRUE(WaitResult(*w));
    EXPECT_EQ(w->lblResult->text(), "успешно");
    EXPECT_TRUE(w->lblResult->styleSheet().contains("green"));
    EXPECT_EQ(w->lblReadCount->text(), "2001");
    EXPECT_EQ(w->lblLoadCount->text(), "2000");
    EXPECT_EQ(w->lblUpdateCount->text(), "1");
    EXPECT_EQ(w->ProgressBar1->value(), w->ProgressBar1->maximum());
    EXPECT_EQ(w->btnClose->text(), "ЗАКРЫТЬ");
    EXPECT_TRUE(w->Label3->text().isEmpty());
    const QStringList rows = Catalogue();
    // The price "60" is stored as 60.00. The new goods land in group 10 because "Напитки" was the
    // chosen node.
    EXPECT_TRUE(rows.contains("100|Сок новый|60.00|10"));
    EXPECT_TRUE(rows.contains("2999|Товар 2999|499.50|10"));
    EXPECT_TRUE(rows.contains("100#1"));
    // The updated good keeps only the barcode from the file, and its old one is gone.
    EXPECT_FALSE(rows.contains("100#4600000000100"));
    EXPECT_TRUE(door.Boxes().empty());
}

TEST_F(GoodsExchangeWindows, ABadLineShowsItsMessageAfterTheResultAndLoadsNothing) {
    ScriptedResponder door;
    const QStringList before = Catalogue();
    auto w = Open(TfmGoodsLoadSettings::kLoad);
    Select(*w, "Номенклатура");
    door.ExpectFile(WriteFile("bad.csv", CsvLines(1000, 300) + "5;;Плохая цена;abc;т;ш;шт;;;\r\n"));
    door.ExpectMessage(MessageButton::Ok);
    w->btnLoad->click();
    ASSERT_TRUE(WaitResult(*w));
    EXPECT_EQ(w->lblResult->text(), "ошибка!");
    EXPECT_TRUE(w->lblResult->styleSheet().contains("red"));
    // The counts and the progress are zero even though 300 lines were valid, and the catalogue is
    // unchanged, so the whole load was undone.
    EXPECT_EQ(w->lblLoadCount->text(), "0");
    EXPECT_EQ(w->lblUpdateCount->text(), "0");
    EXPECT_EQ(w->ProgressBar1->value(), 0);
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].kind, MessageKind::Error);
    EXPECT_EQ(door.Boxes()[0].text,
              "Некорректный формат данных в файле:        \r\nСтрока 301,поле 4 - 'Цена товара'.     ");
    EXPECT_EQ(Catalogue(), before);
}

TEST_F(GoodsExchangeWindows, StopIsAskedOnTheMainThreadAndAConfirmedStopRollsBackEverything) {
    ScriptedResponder door;
    const QStringList before = Catalogue();
    auto w = Open(TfmGoodsLoadSettings::kLoad);
    Select(*w, "Номенклатура");
    // The file has 60,000 lines, so the load is still running when the stop button is clicked.
    door.ExpectFile(WriteFile("big.csv", CsvLines(1000, 60000)));
    // The responder answers in order: "No" to the first stop question and "Yes" to the second.
    door.ExpectMessage(MessageButton::No);
    door.ExpectMessage(MessageButton::Yes);
    w->btnLoad->click();

    // The window keeps showing the work while it runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->lblReadCount->text().toInt() > 100; }, kDeadlineMs));
    // A screenshot is saved only when the environment names a folder.
    if (const QString folder = qEnvironmentVariable("ORKAL_SCREENSHOT_DIR"); !folder.isEmpty()) {
        EXPECT_TRUE(w->grab().save(folder + "/goods-load-window.png"));
    }
    w->btnClose->click();
    // The question appears asynchronously after the click, so the test waits for it to be
    // recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return door.Boxes().size() == 1; }, kDeadlineMs));
    EXPECT_EQ(door.Boxes()[0].kind, MessageKind::Question);
    EXPECT_EQ(door.Boxes()[0].text, "Остановить загрузку?      ");
    // "No": the load goes on.
    const int seen = w->lblReadCount->text().toInt();
    // After "No", the read count must grow by more than 100 again, which shows the load really
    // continued.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->lblReadCount->text().toInt() > seen + 100; }, kDeadlineMs));
    EXPECT_TRUE(w->Running());
    // Closing the window is refused while it runs.
    w->close();
    EXPECT_TRUE(w->isVisible());
    w->btnClose->click();
    ASSERT_TRUE(WaitResult(*w));
    // A confirmed stop adds no box of its own after the question, so exactly the two questions are
    // recorded.
    EXPECT_EQ(door.Boxes().size(), 2u);
    EXPECT_EQ(w->lblResult->text(), "прервано пользователем");
    // Nothing loaded and an unchanged catalogue show that the lines read before the stop were
    // rolled back.
    EXPECT_EQ(w->lblLoadCount->text(), "0");
    EXPECT_EQ(Catalogue(), before);
}

// The program may end while a load waits for the cashier's answer to its stop question: the work
// must end (rolled back) instead of waiting for an answer nobody will give.
TEST_F(GoodsExchangeWindows, DestroyingTheWorkWhileItWaitsForAnAnswerEndsIt) {
    // The worker writes these two values and the test thread reads them, so they are atomics.
    std::atomic<bool> asking{false};
    std::atomic<int> stopsSeen{0};
    auto work = std::make_unique<admin::ExchangeWork>(Params());
    bool asked = false;
    // Answering false would let the worker keep looping. The test requires that this function is
    // never called at all.
    work->confirmStop = [&] {
        asked = true;
        return false;
    };
    // Start runs the function on the worker with its own connections and hooks. The loop leaves
    // only when hooks.stop() reports a confirmed stop, and the function then returns a Stopped
    // outcome.
    work->Start([&](db::ConnectionSet&, const db::ExchangeHooks& hooks) {
        asking = true;
        // Runs until a stop is confirmed; every stop request blocks on the main thread's answer.
        while (!hooks.stop())
            ++stopsSeen;
        return db::ExchangeOutcome{db::ExchangeResult::Stopped, {}, db::ExchangeMessage::None, 0, {}};
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return asking.load(); }, kDeadlineMs));
    // After this call, the worker's next hooks.stop() waits for an answer from this thread, which
    // cannot come while no event loop runs.
    work->RequestStop();
    // No event loop runs here: once the spinning worker's count stands still, it is blocked on its
    // question to this thread.
    int last = -1;
    // Each poll compares the counter with the previous sample. Two equal samples in a row within
    // five seconds mean the worker is blocked.
    ASSERT_TRUE(PollUntil(
        [&] {
            const int now = stopsSeen.load();
            const bool still = now == last;
            last = now;
            return still;
        },
        std::chrono::seconds(5)));
    // The blocked worker must be released by the destructor. Otherwise reset would not return, and
    // the test relies on that.
    work.reset();
    EXPECT_FALSE(asked) << "nobody is asked while the work is being destroyed";
}

TEST_F(GoodsExchangeWindows, ACodeOfAGroupIsAskedAbout) {
    // Each pass gets a new responder, window and snapshot. "Yes" lets the load go on past the
    // refused line, and "No" ends it.
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn);
        ScriptedResponder door;
        const QStringList before = Catalogue();
        auto w = Open(TfmGoodsLoadSettings::kLoad);
        Select(*w, "Номенклатура");
        door.ExpectFile(WriteFile("group.csv", "1;;А;1;т;ш;шт;;;\r\n10;;Б;1;т;ш;шт;;;\r\n"));
        door.ExpectMessage(goOn ? MessageButton::Yes : MessageButton::No);
        if (!goOn)
            door.ExpectMessage(MessageButton::Ok);
        w->btnLoad->click();
        ASSERT_TRUE(WaitResult(*w));
        ASSERT_GE(door.Boxes().size(), 1u);
        EXPECT_EQ(door.Boxes()[0].kind, MessageKind::Warning);
        EXPECT_TRUE(door.Boxes()[0].text.startsWith("Позиция в строке 2 не может быть загружена/обновлена,"));
        if (goOn) {
            EXPECT_EQ(w->lblResult->text(), "успешно");
            EXPECT_TRUE(Catalogue().contains("1|А|1.00|0"));
        } else {
            EXPECT_EQ(w->lblResult->text(), "прервано пользователем");
            ASSERT_EQ(door.Boxes().size(), 2u);
            EXPECT_EQ(door.Boxes()[1].text, "Операция загрузки прервана пользователем.     ");
            EXPECT_EQ(Catalogue(), before);
        }
    }
}

TEST_F(GoodsExchangeWindows, UnloadModeWritesTheGroupOrTellsItIsEmpty) {
    ScriptedResponder door;
    auto w = Open(TfmGoodsLoadSettings::kUnload);
    EXPECT_EQ(w->windowTitle(), "Выгрузка товаров в файл csv");
    EXPECT_EQ(w->btnLoad->text(), "ВЫГРУЗИТЬ");
    EXPECT_FALSE(w->grbLoadMove->isVisible());
    EXPECT_TRUE(w->grbUnloadMove->isVisible());
    // In unload mode, both output options start checked.
    EXPECT_TRUE(w->chAddHead->isChecked());
    EXPECT_TRUE(w->chNumberToText->isChecked());

    // The group is inserted after the window was built, so the window is recreated to show the new
    // group in its tree.
    Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_PARENTGROUP) VALUES (11, 'Пустая', 0, 0)");
    w.reset();
    w = Open(TfmGoodsLoadSettings::kUnload);
    Select(*w, "Пустая");
    // An empty group gets only a box: no file is asked for and no work starts.
    door.ExpectMessage(MessageButton::Ok);
    w->btnLoad->click();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].text, "В выбранной Вами группе нет товаров.      ");
    EXPECT_TRUE(door.FileDialogs().empty());

    Select(*w, "Напитки");
    w->chAddHead->setChecked(false);
    w->chNumberToText->setChecked(false);
    // The chosen path has no extension, and the file is written at that path with ".csv" added.
    const QString path = tmp.File("out");
    door.ExpectFile(path);
    w->btnLoad->click();
    ASSERT_TRUE(WaitResult(*w));
    EXPECT_EQ(door.FileDialogs().back().caption, "Выгрузить товары из группы 'Напитки' в файл...");
    EXPECT_EQ(w->lblResult->text(), "успешно");
    EXPECT_EQ(w->lblUnloadCount->text(), "1");
    QFile file(path + ".csv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // With both options unchecked, the file holds only good 100's single line, with every field in
    // quotes and a "\r\n" ending.
    EXPECT_EQ(platform::FromCp1251(file.readAll()),
              "\"100\";\"4600000000100\";\"Сок\";\"55.00\";\"1\";\"1\";\"0\";\"0\";\"1\";\"\"\r\n");
}

TEST_F(GoodsExchangeWindows, AtolLoadBehindTheProgressWindowAndItsStop) {
    // Four heading and command lines come first, then 40,000 goods with codes 1001 to 41000, so
    // the load is still running when stop is clicked.
    QString body = "##@@&&\r\n#\r\n$$$DELETEALLBARCODES\r\n$$$ADDQUANTITY\r\n";
    for (int i = 1; i <= 40000; ++i)
        body += QString("%1;;Товар %1;;1;;;1;;;;;1;;;;1\r\n").arg(1000 + i);
    const QString big = WriteFile("big.txt", body);
    const QStringList before = Catalogue();
    {
        // A confirmed stop: the window asks, the work ends before the next line, nothing stays.
        ScriptedResponder door;
        door.ExpectFile(big);
        // The stop click is queued for the first event-loop turn after the progress window is
        // shown. RunUntilClosed then keeps the loop running until the window closes itself.
        door.ExpectDialog([&](QDialog& d) {
            auto& progress = static_cast<admin::TfmProcessMovement&>(d);
            EXPECT_EQ(progress.windowTitle(), "Загрузка базы товаров.");
            QTimer::singleShot(0, &d, [&progress] { progress.btnStop->click(); });
            return RunUntilClosed(d);
        });
        door.ExpectMessage(MessageButton::Yes);
        // The call blocks until the whole exchange is finished. Every dialog and box inside it is
        // answered from the responder's queue.
        admin::LoadAtolGoodsFile(Params());
        ASSERT_EQ(door.Boxes().size(), 1u);
        EXPECT_EQ(door.Boxes()[0].text, "Вы желаете остановить загрузку базы товаров?     ");
        // A confirmed stop leaves the catalogue exactly as it was before.
        EXPECT_EQ(Catalogue(), before);
    }
    {
        ScriptedResponder door;
        door.ExpectFile(WriteFile("small.txt", "##@@&&\r\n#\r\n1;2;А;;5;;;1;;;;;1;;;;1\r\n"));
        door.ExpectDialog([](QDialog& d) { return RunUntilClosed(d); });
        door.ExpectMessage(MessageButton::Ok);
        admin::LoadAtolGoodsFile(Params());
        ASSERT_EQ(door.Boxes().size(), 1u);
        EXPECT_EQ(door.Boxes()[0].kind, MessageKind::Information);
        EXPECT_EQ(door.Boxes()[0].text, "Обработка файла завершена.     \r\nЗагружено 1 позиций.     ");
        // The single line becomes good 1 at the top level with price 5.00.
        EXPECT_TRUE(Catalogue().contains("1|А|5.00|0"));
    }
}

TEST_F(GoodsExchangeWindows, AtolUnloadWritesTheCatalogueAndCountsIt) {
    ScriptedResponder door;
    const QString path = tmp.File("all.txt");
    door.ExpectFile(path);
    // Only the progress window's title is checked, and then it runs until the unload closes it.
    door.ExpectDialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Идёт выгрузка базы товаров в файл. Ждите...");
        return RunUntilClosed(d);
    });
    door.ExpectMessage(MessageButton::Ok);
    admin::UnloadAtolGoodsFile(Params());
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].text, "Выгрузка базы товаров завершена.     \r\nВыгружено 2 позиций.     ");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("##@@&&\r\n#\r\n\r\n$$$ADDQUANTITY\r\n10;"));
    // Four heading lines ("##@@&&", "#", an empty line and "$$$ADDQUANTITY") plus the two
    // catalogue rows make six line ends. The first row starts with the group code 10.
    EXPECT_EQ(bytes.count("\r\n"), 6);
}
