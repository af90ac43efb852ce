// The scan dialog "Отсканируйте DataMatrix" driven by a scanner's keys, over real marking codes:
// what it accepts, refuses and asks, and the unit it hands to the receipt.
#include "marking/CyrToLatLayout.h"
#include "marking/MarkScanInput.h"
#include "marking/MarkedGoodScanEntry.h"
#include "marking/uQuerySerialNumber.h"
#include "platform/KeyboardLayout.h"
#include "support/ScannerKeys.h"
#include "support/ScriptedResponder.h"

#include <QPushButton>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

using namespace orkal;
using orkal::testing::ScriptedResponder;
using platform::KeyboardLayout;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// The ASCII group separator (code 29) that divides the variable-length elements of a marking code;
// Code() puts it in for "~", and several tests strip it to imitate scanners that leave it out.
const QChar kGs(29);

// A real code with "~" where the group separators stand.
QString Code(const char* text) {
    // Every "~" becomes a separator, so a sample can never carry a literal tilde as data.
    return QString::fromUtf8(text).replace('~', kGs);
}

// The keys a scanner sends for a code under the Russian layout.
QString UnderRussianLayout(const QString& latin) {
    // For each character the first key, in ascending code order, that CyrToLat maps back to it is
    // taken; a character with no such key is sent unchanged.
    QString keys;
    for (QChar c : latin) {
        QChar key = c;
        // The search covers printable ASCII below 0x7f and Cyrillic from 0x401 up to 0x45f;
        // control characters and the range between are never candidates.
        for (char32_t candidate = 0x20; candidate < 0x460; ++candidate) {
            // A letter must come from a Cyrillic key, so the typed text really differs from the
            // Latin code. A digit or punctuation mark may also be found on its own ASCII key.
            if ((candidate < 0x7f || candidate >= 0x401) && marking::CyrToLat(candidate) == c.toLatin1() &&
                (candidate >= 0x401 || !c.isLetter())) {
                key = QChar(char16_t(candidate));
                break;
            }
        }
        keys += key;
    }
    return keys;
}

// The id is 700 plus the mark type, so goods of different types have different ids. Tests pass a
// real barcode only where the GTIN comparison matters.
db::CatalogueRecord Good(int markType, int unit = 0, const char* barcode = "xxxxxxxxxxxxxx") {
    db::CatalogueRecord good;
    good.id = 700 + markType;
    good.name = "Маркированный товар";
    good.price = "100.00";
    good.unit = unit;
    good.markType = markType;
    good.barcode = barcode;
    return good;
}

// Drives the real MarkedGoodScanEntry through a scripted responder for its dialog and boxes, with
// its environment callbacks bound to fixture fields. A test sets amount, part or registerAccepts
// before scanning and reads asked and checked afterwards.
class ScanDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The reader returns the member, so a test changes the layout the dialog sees just by
        // assigning it, as the Russian-layout test does.
        platform::SetKeyboardLayoutReader([this] { return layout; });
        core.state.SetOperationType(1);
        marking::MarkedGoodScanEntry::Environment env;
        // Records each caption asked; an empty amount means the cashier entered nothing, which
        // leaves the unit untaken.
        env.askAmount = [this](const QString& caption) {
            asked.push_back(caption);
            return amount;
        };
        // Logs "part" in the same list as the amount captions, so the order of questions shows,
        // and returns the fraction the test set.
        env.askPartOfPack = [this](const db::CatalogueRecord&) {
            asked.push_back("part");
            return part;
        };
        // Records the formatted code the register is asked about and sets planned status 2 for a
        // partial sale, 1 otherwise, and check result 15, which the tests find again in the unit's
        // row. The return value decides acceptance.
        env.checkInRegister = [this](const db::CatalogueRecord&, sale::ScannedUnit& unit) {
            checked.push_back(unit.formattedCode);
            unit.plannedStatus = unit.partialSale.IsSet() ? 2 : 1;
            unit.checkResultRaw = 15;
            return registerAccepts;
        };
        // Created only after every callback is set, since the entry receives env at construction.
        entry = std::make_unique<marking::MarkedGoodScanEntry>(core, env);
    }
    // Clears the reader so no later test calls a lambda that points into this destroyed fixture.
    void TearDown() override { platform::SetKeyboardLayoutReader({}); }

    // Each scan is typed key by key and ended by the scanner's Enter (or, without it, by the quiet
    // time); after the last one the dialog closes by itself or is cancelled. Returns whether the
    // unit was taken.
    bool Scan(const db::CatalogueRecord& good, const QStringList& scans, bool enter = true) {
        // The script runs when RequestMarkCode opens its dialog. It captures scans and enter by
        // reference, which holds because the dialog runs within this call.
        responder.ExpectDialog([&](QDialog& dialog) {
            dialog.show();
            for (const QString& scan : scans) {
                // An accepted scan closes the dialog, so any scans left after it are not typed.
                if (dialog.isHidden())
                    break;
                orkal::testing::TypeScan(dialog, scan);
                // With Enter the scan ends at once. Without it the loop waits up to 2000 ms for
                // the input buffer to report nothing pending, which is how the quiet time ends a
                // scan.
                if (enter)
                    QTest::keyClick(&dialog, Qt::Key_Return);
                else
                    EXPECT_TRUE(QTest::qWaitFor(
                        [&] { return !dialog.findChild<marking::MarkScanInput*>()->Buffer().Pending(); },
                        2000));
            }
            // A dialog still open after the last scan took nothing, so Cancel is pressed and the
            // result reports a refusal.
            if (!dialog.isHidden())
                dialog.findChild<QPushButton*>("btnCancel")->click();
            return dialog.result();
        });
        // Reset for every scan so nothing of an earlier unit carries into the next; only the
        // good's unit is copied in.
        current = {};
        current.unit = good.unit;
        const bool taken = entry->RequestMarkCode(good, good.barcode, current);
        // Only a taken unit is reported as written to the receipt; refused scans never reach this
        // call.
        if (taken)
            entry->UnitWritten(good, current, 1);
        return taken;
    }

    // Texts of the message boxes shown since the last ClearRecord, in order, for exact comparisons
    // and failure messages.
    QStringList BoxTexts() const {
        QStringList texts;
        for (const auto& box : responder.Boxes())
            texts << box.text;
        return texts;
    }

    sale::SaleCore core;
    ScriptedResponder responder;
    std::unique_ptr<marking::MarkedGoodScanEntry> entry;
    sale::CurrentGood current;
    // Latin unless a test assigns otherwise; read through the reader installed in SetUp.
    KeyboardLayout layout = KeyboardLayout::Latin;
    std::optional<QString> amount;
    std::optional<sale::PartialSale> part;
    // What checkInRegister returns; false makes the register refuse every unit.
    bool registerAccepts = true;
    // Captions of the amount questions, plus "part" for each part-of-pack question.
    QStringList asked;
    // Formatted codes that reached the register check, one per call.
    QStringList checked;
};

// Types one real code per mark type as a scanner would, with or without its separators. It checks
// the recorded row: GTIN, serial, code with separators, pack units, the statuses from the fake
// register and the sale price.
TEST_F(ScanDialog, RealCodesOfEachMarkTypeAreTakenAsTheScannerTypesThem) {
    struct Case {
        const char* name;
        int markType;
        const char* code; // "~": a group separator
        bool typedWithGs; // the scanner sends the separators (Ctrl+]); otherwise it leaves them out
        const char* gtin;
        const char* serial;
        const char* unitPrice;
        int packUnits;
    };
    // The tobacco block carries 8005090000: its 090000 kopecks give 900.00 per block, with 10 pack
    // units. The tobacco pack's 81.00 also comes from its code.
    const Case cases[] = {
        {"tobacco pack", 4, "04601653035829H;dV)bFABVUdGVz", false, "04601653035829", "H;dV)bF", "81.00", 1},
        {"tobacco block", 4, "010462930887704421DzkcYt2~8005090000~93dGVz", true, "04629308877044", "DzkcYt2",
         "900.00", 10},
        {"shoes", 5,
         "010290000032304921BxDJ)fD8.&jdm~91003A~925FoocZHR5PnetH3n6pYtr1Yh4MkNS5MxOakJjuE6teeozoex"
         "OH6Aixbnpj8l4XeSu1srkhk9FV2yy6kxX1Pmkg==",
         true, "02900000323049", "BxDJ)fD8.&jdm", "100.00", 0},
        {"perfume", 9,
         "0104669000322169215GqtjhXBO%LNp~91FFD0~92dGVzdCR1+WbFwT1f8YoWctkvZKnLEpdiMjfsYVlNFAM=", false,
         "04669000322169", "5GqtjhXBO%LNp", "100.00", 0},
        {"alternative tobacco", 12, "04653820923019f4WmAnbAAAAdGVz", false, "04653820923019", "f4WmAnb",
         "100.00", 0},
        {"dairy", 13, "0104610053149777215d/wuU~93dGVz", false, "04610053149777", "5d/wuU", "100.00", 0},
        {"water", 15, "0104653820923088215GoNfWgdcBeVZ~93dGVz", false, "04653820923088", "5GoNfWgdcBeVZ",
         "100.00", 0},
        {"nicotine", 16, "01230000117319RzvofwbAAAAR8n8", false, "01230000117319", "Rzvofwb", "100.00", 0},
        {"beer", 17, "0104610053147452215d,OiLl~93dGVz", false, "04610053147452", "5d,OiLl", "100.00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by all cases, so the units, the register log and the box record
        // are cleared before each one.
        core.markedUnits.Clear();
        checked.clear();
        responder.ClearRecord();
        const QString code = Code(c.code);
        // Without GS every separator is removed, leaving the entry to find where the elements end.
        const QString typed = c.typedWithGs ? code : QString(code).remove(kGs);
        // On failure the box texts are printed to show why the code was refused.
        ASSERT_TRUE(Scan(Good(c.markType), {typed})) << BoxTexts().join(" | ").toStdString();
        EXPECT_TRUE(responder.Boxes().empty());
        // The register checks the code with its separators put back.
        ASSERT_EQ(checked, QStringList{code});
        ASSERT_EQ(core.markedUnits.Live().size(), 1u);
        const sale::MarkedUnitRow unit = core.markedUnits.Live().front();
        EXPECT_EQ(unit.gtin, c.gtin);
        EXPECT_EQ(unit.serial, c.serial);
        EXPECT_EQ(unit.markCode, code);
        EXPECT_EQ(unit.packUnits, QString::number(c.packUnits));
        EXPECT_EQ(unit.plannedStatus, "1");
        EXPECT_EQ(unit.checkResult, "15");
        // Tobacco is sold at the price in its code, everything else at the catalogue's.
        EXPECT_EQ(current.markedUnitPrice, c.unitPrice);
    }
}

// The keys are derived from the Latin code, so only mapping them back under the Cyrillic layout
// can restore it. The register must then see the same code, with its GS put back before "93".
TEST_F(ScanDialog, TheRussianLayoutGivesTheSameCode) {
    layout = KeyboardLayout::Cyrillic;
    const QString latin = "0104653820923088215GoNfWgdcBeVZ93dGVz";
    const QString keys = UnderRussianLayout(latin);
    // If no character had changed, the layout path would not be exercised.
    ASSERT_NE(keys, latin);
    ASSERT_TRUE(Scan(Good(15), {keys}));
    EXPECT_EQ(checked, QStringList{Code("0104653820923088215GoNfWgdcBeVZ~93dGVz")});
}

// With enter false, Scan waits for the quiet time instead of pressing Enter; the unit must still
// be taken from that one scan.
TEST_F(ScanDialog, TheQuietTimeEndsAScanWithoutEnter) {
    ASSERT_TRUE(Scan(Good(13), {"0104610053149777215d/wuU93dGVz"}, false));
    EXPECT_EQ(core.markedUnits.Live().size(), 1u);
}

// A refused scan leaves the dialog open, so Scan ends it with Cancel and returns false. Each case
// checks that the register was never asked, no unit was recorded and at most one error box
// appeared, matched by its start.
TEST_F(ScanDialog, RefusalsKeepTheDialogWaitingForTheNextScan) {
    const QString milk = "0104610053149777215d/wuU93dGVz";
    struct Case {
        const char* name;
        db::CatalogueRecord good;
        QStringList scans;
        QString box; // the first box shown; empty: none
    };
    const Case cases[] = {
        {"too short for its type: ignored", Good(13), {"0104610053149777"}, ""},
        {"a dairy code on a tobacco good",
         Good(4),
         {QString(milk).leftJustified(40, 'A')},
         "Считанный штрихкод не соответствует формату\r\nдля типа маркировки 'табачные изделия'."},
        {"a shoe code needs 01 and 21",
         Good(5),
         {QString(130, 'A')},
         "Считанный штрихкод не соответствует требованиям\r\nк маркировке обувных товаров."},
        {"nicotine: the type's display name",
         Good(16),
         {"0104610053149777215d/wuU93dGVz"},
         "Считанный штрихкод не соответствует\r\nформату для типа маркировки\r\n'"},
        {"a 10 000-character scan",
         Good(13),
         {QString(10000, '7')},
         "Считанный штриховой код не соответствует формату\r\nдля типа маркировки "},
        {"a mark type without a scan rule", Good(8), {milk}, sale::MarkCodeScan::kUnsupported},
        // Its maximum retail price reads 0: the register is never asked about a unit of 0.00.
        {"a tobacco pack whose code gives no price",
         Good(4),
         {"04601653035829H;dV)bFAAAAdGVz"},
         sale::MarkCodeScan::kNoUnitPrice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        responder.ClearRecord();
        checked.clear();
        // An Ok answer is queued only for cases that expect a box.
        if (!QString(c.box).isEmpty())
            responder.ExpectMessage(MessageButton::Ok);
        EXPECT_FALSE(Scan(c.good, c.scans));
        EXPECT_TRUE(checked.isEmpty());
        EXPECT_TRUE(core.markedUnits.Live().empty());
        if (QString(c.box).isEmpty()) {
            EXPECT_TRUE(responder.Boxes().empty());
        } else {
            ASSERT_EQ(responder.Boxes().size(), 1u);
            EXPECT_EQ(responder.Boxes()[0].kind, MessageKind::Error);
            // Only the start of the text is compared, since some messages go on with the type's
            // name.
            EXPECT_TRUE(responder.Boxes()[0].text.startsWith(c.box))
                << responder.Boxes()[0].text.toStdString();
        }
    }
}

// The second Scan sends the same code, then one whose serial differs only in letter case. Both get
// the duplicate box, and only the first Scan's code ever reached the register.
TEST_F(ScanDialog, TheSameUnitTwiceIsRefusedEvenWithTheSerialInAnotherCase) {
    const QString water = "0104653820923088215GoNfWgdcBeVZ93dGVz";
    ASSERT_TRUE(Scan(Good(15), {water}));
    QString otherCase = water;
    otherCase.replace("GoNfWgdcBeVZ", "gOnFwGDCbEvz");
    responder.ExpectMessage(MessageButton::Ok);
    responder.ExpectMessage(MessageButton::Ok);
    EXPECT_FALSE(Scan(Good(15), {water, otherCase}));
    EXPECT_EQ(BoxTexts(), QStringList({sale::MarkCodeScan::kDuplicate, sale::MarkCodeScan::kDuplicate}));
    EXPECT_EQ(core.markedUnits.Live().size(), 1u);
    EXPECT_EQ(checked.size(), 1);
}

// The catalogue barcode 4653820923088 matches the code's 04653820923088. A good with another
// barcode then gets a question on each scan: Cancel keeps the dialog open for the second scan, and
// Yes takes it.
TEST_F(ScanDialog, AnotherGoodsGtinIsTakenOnlyOnTheCashiersYes) {
    const QString water = "0104653820923088215GoNfWgdcBeVZ93dGVz";
    // Leading zeros do not make a difference.
    ASSERT_TRUE(Scan(Good(15, 0, "4653820923088"), {water}));
    core.markedUnits.Clear();
    checked.clear();

    responder.ExpectMessage(MessageButton::Cancel);
    responder.ExpectMessage(MessageButton::Yes);
    ASSERT_TRUE(Scan(Good(15, 0, "4600000000000"), {water, water}));
    ASSERT_EQ(responder.Boxes().size(), 2u);
    EXPECT_EQ(responder.Boxes()[0].kind, MessageKind::Question);
    EXPECT_EQ(responder.Boxes()[0].text,
              "GTIN добавляемого в чек товара:\r\n<Маркированный товар>\r\n"
              "и GTIN, выделенный из ШК маркировки DataMatrix,\r\nНЕ СОВПАДАЮТ!!!\r\n"
              "Всё равно продолжить?");
    // Only the confirmed scan reached the register; the one answered with Cancel did not.
    EXPECT_EQ(checked.size(), 1);
}

// Cutting depends on the type. For type 4 a 60-character name becomes its first 47 characters plus
// "...", while 50 fit whole. For type 13, 46 become 42 plus "...", while 45 fit. Type 5 shows the
// whole name between asterisks.
TEST_F(ScanDialog, MismatchQuestionsCutLongNamesByMarkType) {
    const QString longName(60, QChar(u'Ж'));
    EXPECT_TRUE(
        sale::MarkCodeScan::GtinMismatchQuestion(4, longName).contains("<" + longName.left(47) + "...>"));
    EXPECT_TRUE(sale::MarkCodeScan::GtinMismatchQuestion(4, longName.left(50))
                    .contains("<" + longName.left(50) + ">"));
    EXPECT_TRUE(
        sale::MarkCodeScan::GtinMismatchQuestion(13, longName.left(46)).contains(longName.left(42) + "...>"));
    EXPECT_TRUE(
        sale::MarkCodeScan::GtinMismatchQuestion(13, longName.left(45)).contains(longName.left(45) + ">"));
    EXPECT_TRUE(sale::MarkCodeScan::GtinMismatchQuestion(5, longName).contains("*" + longName + "*"));
    // Type 12 speaks of the GTIN taken from the read barcode instead of the DataMatrix wording.
    EXPECT_TRUE(
        sale::MarkCodeScan::GtinMismatchQuestion(12, "x").contains("и GTIN, выделенный из считанного ШК."));
}

TEST_F(ScanDialog, WeightComesFromTheCodeOrFromTheCashier) {
    // A dairy code with its net weight asks nothing.
    ASSERT_TRUE(Scan(Good(13, 11), {"0104610053149777215d/wuU93dGVz3103123456"}));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(core.markedUnits.Live().back().measured, "123.456");
    EXPECT_EQ(current.enteredAmount, "123.456");

    // Without one, a good sold by the kilogram asks for the weight; by the litre, for the volume.
    amount = "0.450";
    // Unit 11 asks "Введите вес"; the answer 0.450 becomes the measured amount, and the unit code
    // is kept in the row.
    ASSERT_TRUE(Scan(Good(13, 11), {"01046690003220602156BelF93dGVz"}));
    EXPECT_EQ(asked, QStringList{"Введите вес"});
    EXPECT_EQ(core.markedUnits.Live().back().measured, "0.450");
    EXPECT_EQ(core.markedUnits.Live().back().unit, "11");

    asked.clear();
    amount.reset(); // not entered: the unit is not taken
    // Unit 41 asks for the volume instead, and with no amount given nothing is taken.
    EXPECT_FALSE(Scan(Good(15, 41), {"0104653820923088215GoNfWgdcBeVZ93dGVz"}));
    EXPECT_EQ(asked, QStringList{"Продаваемый объем"});
}

// The unit price is the catalogue price divided by the denominator: 100.00 / 20 = 5.00 for 3/20.
// The row keeps numerator 3, denominator 20 and the planned status 2 that the fake register sets
// for a partial sale.
TEST_F(ScanDialog, APartOfAPackIsPricedByItsDenominator) {
    db::CatalogueRecord good = Good(13);
    good.fractional = true;
    part = sale::PartialSale{3, 20};
    ASSERT_TRUE(Scan(good, {"0104610053149777215d/wuU93dGVz"}));
    EXPECT_EQ(current.markedUnitPrice, "5.00");
    EXPECT_EQ(current.partialSale.numerator, 3);
    const sale::MarkedUnitRow unit = core.markedUnits.Live().front();
    EXPECT_EQ(unit.numerator, "3");
    EXPECT_EQ(unit.denominator, "20");
    EXPECT_EQ(unit.plannedStatus, "2");

    // 100.00 / 3 is rounded half up to the cent.
    part = sale::PartialSale{1, 3};
    ASSERT_TRUE(Scan(good, {"01046690003220602156BelF93dGVz"}));
    EXPECT_EQ(current.markedUnitPrice, "33.33");
}

// A receipt row for the same good at 120.00 refuses a unit at the catalogue's 100.00 before the
// register is asked. The box names both prices and the row number AddPosition returned.
TEST_F(ScanDialog, OneGoodCannotBeInTheReceiptAtTwoPrices) {
    sale::NewPosition p;
    p.goodId = QString::number(Good(13).id);
    p.name = "Маркированный товар";
    p.price = "120.00";
    p.quantity = "1";
    p.kind = "P";
    p.markType = "13";
    const int row = core.receipt.AddPosition(p);
    responder.ExpectMessage(MessageButton::Ok);
    EXPECT_FALSE(Scan(Good(13), {"0104610053149777215d/wuU93dGVz"}));
    EXPECT_EQ(BoxTexts(),
              QStringList{"Наличие в чеке нескольких единиц одного вида товара\r\n"
                          "по разным ценам НЕ допускается.\r\nДобавляемая единица: цена 100.00 руб.\r\n"
                          "Позиция в чеке (строка " +
                          QString::number(row) + "): цена за ед. 120.00 руб."});
    EXPECT_TRUE(checked.isEmpty());
}

// With the register refusing, the dialog stays open, the second identical scan is checked anew and
// no unit is recorded.
TEST_F(ScanDialog, ARegisterRefusalKeepsTheUnitOutAndTheDialogOpen) {
    registerAccepts = false;
    const QString milk = "0104610053149777215d/wuU93dGVz";
    EXPECT_FALSE(Scan(Good(13), {milk, milk}));
    EXPECT_EQ(checked.size(), 2); // each scan was checked again: nothing was kept from the first
    EXPECT_TRUE(core.markedUnits.Live().empty());
}

} // namespace
