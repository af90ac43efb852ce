// The payment split: the fields completing each other, entry and banknote limits, unticking kinds
// and the checks of "ОК".
#include "register/PaymentBalance.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using orkal::kkt::ContactKind;
using orkal::kkt::ContactLabels;
using orkal::kkt::PayField;
using orkal::kkt::PaymentBalance;
using orkal::kkt::PayOkCheck;
using orkal::shared::Units;

namespace {

// Short aliases for the four fields, in the same order as the Texts list.
constexpr PayField kCash = PayField::Cash;
constexpr PayField kCashless = PayField::Cashless;
constexpr PayField kPrepay = PayField::Prepayment;
constexpr PayField kReceived = PayField::Received;

// The four texts in field order, to compare a whole state at once.
QStringList Texts(const PaymentBalance& b) {
    // The order must match the enum's values, because the Show test indexes this list with
    // static_cast<int>(chosen).
    return {b.Text(kCash), b.Text(kCashless), b.Text(kPrepay), b.Text(kReceived)};
}

void Type(PaymentBalance& b, const QString& keys) {
    // Each character goes to Enter; with no entry target the characters are dropped, as the
    // no-target test shows.
    for (QChar key : keys)
        b.Enter(key);
}

// Makes field the entry target, empties it and types keys.
void TypeInto(PaymentBalance& b, PayField field, const QString& keys) {
    // The field is double-clicked only when it is not already the target, because a second double
    // click on the target would release it.
    if (b.EntryTarget() != field)
        b.DoubleClick(field);
    // Clearing first makes the keys replace the old text rather than append to it.
    b.ClearTarget();
    Type(b, keys);
}

// Kinds is a bit set with cash 1, cashless 2 and prepayment 4. " 1 " picks cashless, so
// surrounding spaces are ignored, while empty, out-of-range and non-numeric defaults fall back to
// cash.
TEST(PaymentBalance, ShowPutsTheTotalIntoTheDefaultKind) {
    const struct {
        const char* payTypeDefault;
        PayField chosen;
        int kinds;
    } cases[] = {
        {"0", kCash, 1}, {"1", kCashless, 2}, {"2", kPrepay, 4}, {"", kCash, 1},
        {"3", kCash, 1}, {"-1", kCash, 1},    {"x", kCash, 1},   {" 1 ", kCashless, 2},
    };
    for (const auto& c : cases) {
        PaymentBalance b;
        b.Show("100.00", c.payTypeDefault);
        QStringList expected{"", "", "", ""};
        expected[static_cast<int>(c.chosen)] = "100.00";
        EXPECT_EQ(Texts(b), expected) << c.payTypeDefault;
        EXPECT_EQ(b.Kinds(), c.kinds) << c.payTypeDefault;
        // TakeFocus returns the field that should get focus, here the chosen kind.
        EXPECT_EQ(b.TakeFocus(), c.chosen) << c.payTypeDefault;
        EXPECT_TRUE(b.OkEnabled()) << c.payTypeDefault;
        // Show leaves no entry target, and banknotes go to the received field.
        EXPECT_EQ(b.EntryTarget(), std::nullopt);
        EXPECT_EQ(b.BanknoteTarget(), kReceived);
    }
}

// A second Show discards the typed cash, the prepayment tick and the received text. A 0.00 total
// leaves every field empty with only cashless ticked, so ОК stays enabled but CheckOk warns.
TEST(PaymentBalance, ShowStartsAfreshAndLeavesAZeroTotalOut) {
    PaymentBalance b;
    b.Show("100.00", "0");
    TypeInto(b, kCash, "60");
    b.Tick(kPrepay, true);
    b.DoubleClick(kReceived);
    Type(b, "500");
    b.Show("0.00", "1");
    EXPECT_EQ(Texts(b), (QStringList{"", "", "", ""}));
    EXPECT_EQ(b.Kinds(), 2);
    EXPECT_EQ(b.EntryTarget(), std::nullopt);
    EXPECT_TRUE(b.OkEnabled());
    EXPECT_EQ(b.CheckOk().kind, PayOkCheck::Kind::Warning); // the chosen kind has no amount
}

// Typing into cash or cashless writes the rest of the total into the other one with two decimals
// and ticks it (kinds 3). A zero rest leaves the other field empty but ticked, while 100.01 − 100
// still shows 0.01.
TEST(PaymentBalance, CashAndCashlessCompleteEachOther) {
    const struct {
        const char* total;
        PayField typed;
        const char* keys;
        QStringList texts;
        int kinds;
    } cases[] = {
        {"100.00", kCash, "60", {"60", "40.00", "", ""}, 3},
        {"100.00", kCash, "100", {"100", "", "", ""}, 3}, // cashless stays chosen, with nothing in it
        {"100.00", kCash, "", {"", "100.00", "", ""}, 3},
        {"100.00", kCashless, "25.5", {"74.50", "25.5", "", ""}, 3},
        {"1.05", kCash, "0.35", {"0.35", "0.70", "", ""}, 3},
        {"100.01", kCash, "100", {"100", "0.01", "", ""}, 3}, // a cent is a rest, not nothing
        {"0.03", kCash, "0.01", {"0.01", "0.02", "", ""}, 3},
    };
    for (const auto& c : cases) {
        PaymentBalance b;
        b.Show(c.total, c.typed == kCash ? "0" : "1");
        TypeInto(b, c.typed, c.keys);
        EXPECT_EQ(Texts(b), c.texts) << c.total << " " << c.keys;
        EXPECT_EQ(b.Kinds(), c.kinds) << c.total << " " << c.keys;
        EXPECT_TRUE(b.OkEnabled()) << c.total << " " << c.keys;
    }
}

// With 30 prepaid the rest is 70, so a written 95 in cash is cut to 70.00. Writing 120 in cashless
// is then also cut to 70.00 and empties cash.
TEST(PaymentBalance, AProgramWriteAboveTheRestIsCutBack) {
    PaymentBalance b;
    b.Show("100.00", "0");
    b.Tick(kPrepay, true);
    b.SetText(kPrepay, "30");
    b.SetText(kCash, "95");
    EXPECT_EQ(Texts(b), (QStringList{"70.00", "", "30", ""}));
    b.SetText(kCashless, "120");
    EXPECT_EQ(Texts(b), (QStringList{"", "70.00", "30", ""}));
    EXPECT_TRUE(b.OkEnabled());
}

TEST(PaymentBalance, PrepaymentCompletesTheKindsChosen) {
    // Each case starts from the whole total prepaid, no other kind chosen.
    auto both = [](PaymentBalance& b) {
        b.Tick(kCash, true);
        b.Tick(kCashless, true);
        b.SetText(kPrepay, {});
        b.SetText(kCashless, "40");
    };
    const struct {
        const char* name;
        std::function<void(PaymentBalance&)> setUp;
        QStringList before;
        const char* prepayment;
        QStringList after;
        int kindsAfter;
    } cases[] = {
        {"neither", [](PaymentBalance&) {}, {"", "", "100.00", ""}, "40", {"60.00", "", "40", ""}, 5},
        {"neither, all prepaid",
         [](PaymentBalance&) {},
         {"", "", "100.00", ""},
         "100",
         {"", "", "100", ""},
         4},
        {"cash only",
         [](PaymentBalance& b) { b.Tick(kCash, true); },
         {"", "", "100.00", ""},
         "30",
         {"70.00", "", "30", ""},
         5},
        {"cash only, all prepaid",
         [](PaymentBalance& b) { b.Tick(kCash, true); },
         {"", "", "100.00", ""},
         "100",
         {"", "", "100", ""},
         5},
        {"cashless only",
         [](PaymentBalance& b) { b.Tick(kCashless, true); },
         {"", "", "100.00", ""},
         "12.34",
         {"", "87.66", "12.34", ""},
         6},
        {"both, rest to cash", both, {"60.00", "40", "", ""}, "10", {"50.00", "40", "10", ""}, 7},
        {"both, no rest", both, {"60.00", "40", "", ""}, "60", {"", "40", "60", ""}, 7},
        {"both, cashless too much", both, {"60.00", "40", "", ""}, "70", {"", "30.00", "70", ""}, 6},
    };
    for (const auto& c : cases) {
        PaymentBalance b;
        b.Show("100.00", "2");
        c.setUp(b);
        ASSERT_EQ(Texts(b), c.before) << c.name;
        b.SetText(kPrepay, c.prepayment);
        EXPECT_EQ(Texts(b), c.after) << c.name;
        EXPECT_EQ(b.Kinds(), c.kindsAfter) << c.name;
        EXPECT_TRUE(b.OkEnabled()) << c.name;
    }
}

// A typed prepayment of 30 leaves the rest, 70.00, to the ticked cash.
TEST(PaymentBalance, TypedPrepaymentLeavesTheRestToCash) {
    PaymentBalance b;
    b.Show("100.00", "0");
    b.Tick(kPrepay, true);
    TypeInto(b, kPrepay, "30");
    EXPECT_EQ(Texts(b), (QStringList{"70.00", "", "30", ""}));
    EXPECT_TRUE(b.OkEnabled());
}

// A digit that would push a field above its limit is refused. Cash and prepayment stop at the
// total minus the other kinds (100.01 stops at 100.0, and 71 with 30 prepaid stops at 7). Decimals
// stop at two.
TEST(PaymentBalance, DigitsStopAtTheLimitOfTheirField) {
    const struct {
        PayField field;
        const char* prepayment; // ticked and set before typing when not null
        const char* keys;
        const char* text;
    } cases[] = {
        {kCash, nullptr, "120", "12"},
        {kCash, nullptr, "100.01", "100.0"},
        {kCash, nullptr, "100.00", "100.00"},
        {kCash, nullptr, "99.999", "99.99"},
        {kCash, "30", "71", "7"},
        {kCash, "30", "70", "70"},
        {kCashless, "30", "70.5", "70."},
        {kPrepay, "", "101", "10"},
        {kPrepay, "", "100", "100"},
        {kReceived, nullptr, "1234567890", "123456789"},
        {kReceived, nullptr, "0012,3.4", "12.34"},
        {kReceived, nullptr, ".5", "0.5"},
        {kReceived, nullptr, "5x", "5"},
    };
    for (const auto& c : cases) {
        PaymentBalance b;
        b.Show("100.00", "0");
        if (c.field == kCashless)
            b.Tick(kCashless, true);
        if (c.prepayment) {
            b.Tick(kPrepay, true);
            b.SetText(kPrepay, c.prepayment);
        }
        TypeInto(b, c.field, c.keys);
        EXPECT_EQ(b.Text(c.field), c.text) << c.keys;
    }
}

TEST(PaymentBalance, DoubleZeroBackspaceAndClearWorkOnTheTarget) {
    PaymentBalance b;
    b.Show("100.00", "0");
    // With no target, Enter, the double zero, Backspace and clear all change nothing.
    b.Enter('5'); // no target yet
    b.EnterDoubleZero();
    b.Backspace();
    b.ClearTarget();
    EXPECT_EQ(Texts(b), (QStringList{"100.00", "", "", ""}));

    TypeInto(b, kCash, "1");
    b.EnterDoubleZero();
    EXPECT_EQ(Texts(b), (QStringList{"100", "", "", ""}));
    b.EnterDoubleZero(); // 10000 is above the total
    EXPECT_EQ(b.Text(kCash), "100");
    b.Backspace();
    // Backspace turns 100 into 10, and cashless is rewritten as 90.00.
    EXPECT_EQ(Texts(b), (QStringList{"10", "90.00", "", ""}));
    b.ClearTarget();
    EXPECT_EQ(Texts(b), (QStringList{"", "100.00", "", ""}));
    b.Backspace(); // nothing left to remove
    EXPECT_EQ(Texts(b), (QStringList{"", "100.00", "", ""}));
    // Writing cashless while the cash target is empty puts the rest, 60.00, into cash.
    b.SetText(kCashless, "40");
    EXPECT_EQ(Texts(b), (QStringList{"60.00", "40", "", ""}));
    b.ClearTarget(); // an empty target still runs its rule
    EXPECT_EQ(Texts(b), (QStringList{"", "100.00", "", ""}));
}

// A double click on an unticked field is ignored and leaves no target.
TEST(PaymentBalance, DoubleClicksChooseAndReleaseTheTarget) {
    PaymentBalance b;
    b.Show("100.00", "0");
    b.DoubleClick(kCashless); // not ticked
    b.DoubleClick(kPrepay);
    EXPECT_EQ(b.EntryTarget(), std::nullopt);

    TypeInto(b, kCash, "60");
    // Moving the target to cashless rewrites cash 60 as 60.00 and shows cashless as 40.00.
    b.DoubleClick(kCashless);
    EXPECT_EQ(b.EntryTarget(), kCashless);
    EXPECT_EQ(b.BanknoteTarget(), kCashless);
    EXPECT_EQ(Texts(b), (QStringList{"60.00", "40.00", "", ""}));

    b.DoubleClick(kReceived);
    EXPECT_EQ(b.EntryTarget(), kReceived);
    EXPECT_EQ(b.BanknoteTarget(), kReceived);
    Type(b, "70");
    // Releasing the received field rewrites 70 as 70.00.
    b.DoubleClick(kReceived);
    EXPECT_EQ(b.EntryTarget(), std::nullopt);
    EXPECT_EQ(Texts(b), (QStringList{"60.00", "40.00", "", "70.00"}));

    b.DoubleClick(kCash);
    b.ClearTarget();
    b.DoubleClick(kCash); // released at zero: left empty
    EXPECT_EQ(b.EntryTarget(), std::nullopt);
    EXPECT_EQ(b.BanknoteTarget(), kReceived);
    EXPECT_EQ(Texts(b), (QStringList{"", "100.00", "", "70.00"}));
}

TEST(PaymentBalance, BanknotesAddUpToTheCapOfTheirTarget) {
    const struct {
        const char* total;
        PayField target;
        const char* old;
        int note;
        const char* text;
    } cases[] = {
        {"100.00", kReceived, "", 200, "200"},
        {"100.00", kReceived, "150", 50, "200"},
        {"100.00", kReceived, "10.50", 100, "110.50"},
        {"100.00", kReceived, "0.5", 10, "10.50"},
        {"100.00", kReceived, "9999990", 5000, "9999999"},
        {"100.00", kReceived, "9999990.5", 5000, "9999999.90"},
        {"100.00", kCash, "", 200, "100"},
        {"100.00", kCash, "50", 10, "60"},
        {"100.50", kCash, "", 200, "100.50"},
        {"100.00", kCashless, "", 5000, "100"},
        {"100.00", kPrepay, "", 50, "50"},
        {"100.00", kPrepay, "90.25", 50, "100.00"},
    };
    for (const auto& c : cases) {
        PaymentBalance b;
        b.Show(c.total, "0");
        b.Tick(c.target, true);
        TypeInto(b, c.target, c.old);
        ASSERT_EQ(b.BanknoteTarget(), c.target);
        b.AddBanknote(c.note);
        EXPECT_EQ(b.Text(c.target), c.text) << c.total << " " << c.old << " + " << c.note;
        EXPECT_TRUE(b.OkEnabled()) << c.total << " " << c.old << " + " << c.note;
    }
}

// A 50 note on the cash target leaves 50.00 in cashless; a further 100 is capped at the total and
// empties cashless.
TEST(PaymentBalance, BanknotesOnCashRebalanceTheOtherKinds) {
    PaymentBalance b;
    b.Show("100.00", "1");
    b.Tick(kCash, true);
    b.DoubleClick(kCash);
    b.AddBanknote(50);
    EXPECT_EQ(Texts(b), (QStringList{"50", "50.00", "", ""}));
    b.AddBanknote(100);
    EXPECT_EQ(Texts(b), (QStringList{"100", "", "", ""}));
}

// Unticking hands the amount on. Cash goes to an empty ticked prepayment if there is one,
// otherwise to cashless, and cashless prefers an empty prepayment over cash. Prepayment goes back
// to cash, or to cashless when cash is unticked. Focus goes to the receiving kind, and is nullopt
// when cash held zero and nothing moved.
TEST(PaymentBalance, UntickingAKindHandsItsAmountOn) {
    const struct {
        const char* name;
        std::function<void(PaymentBalance&)> setUp;
        PayField unticked;
        QStringList texts;
        int kinds;
        std::optional<PayField> focus;
    } cases[] = {
        {"cash into an empty prepayment",
         [](PaymentBalance& b) { b.Tick(kPrepay, true); },
         kCash,
         {"", "", "100.00", ""},
         4,
         kPrepay},
        {"cash to cashless",
         [](PaymentBalance& b) {
             b.Tick(kPrepay, true);
             TypeInto(b, kPrepay, "30");
         },
         kCash,
         {"", "70.00", "30", ""},
         6,
         kCashless},
        {"cash with cashless beside",
         [](PaymentBalance& b) { TypeInto(b, kCash, "60"); },
         kCash,
         {"", "100.00", "", ""},
         2,
         kCashless},
        {"cash at zero",
         [](PaymentBalance& b) {
             b.Tick(kCashless, true);
             TypeInto(b, kCashless, "100");
             b.SetText(kCash, "0.00");
         },
         kCash,
         {"", "100.00", "", ""},
         2,
         std::nullopt},
        {"cashless to cash",
         [](PaymentBalance& b) { TypeInto(b, kCash, "60"); },
         kCashless,
         {"100.00", "", "", ""},
         1,
         kCash},
        {"cashless into an empty prepayment",
         [](PaymentBalance& b) {
             TypeInto(b, kCash, "60");
             b.Tick(kPrepay, true);
         },
         kCashless,
         {"60.00", "", "40.00", ""},
         5,
         kPrepay},
        {"prepayment back to cash",
         [](PaymentBalance& b) {
             b.Tick(kPrepay, true);
             TypeInto(b, kPrepay, "30");
         },
         kPrepay,
         {"100.00", "", "", ""},
         1,
         kCash},
        {"prepayment back to cashless alone",
         [](PaymentBalance& b) {
             b.Tick(kPrepay, true);
             TypeInto(b, kPrepay, "30");
             b.Tick(kCash, false);
         },
         kPrepay,
         {"", "100.00", "", ""},
         2,
         kCashless},
        {"prepayment back to cash beside cashless",
         [](PaymentBalance& b) {
             TypeInto(b, kCash, "60");
             b.Tick(kPrepay, true);
             TypeInto(b, kPrepay, "10");
         },
         kPrepay,
         {"60.00", "40.00", "", ""},
         3,
         kCash},
        {"the only prepayment back to cash",
         [](PaymentBalance& b) {
             b.Tick(kPrepay, true);
             b.Tick(kCash, false);
             b.SetText(kPrepay, "100");
         },
         kPrepay,
         {"100.00", "", "", ""},
         1,
         kCash},
    };
    for (const auto& c : cases) {
        PaymentBalance b;
        b.Show("100.00", "0");
        c.setUp(b);
        // TakeFocus is called first to consume focus left by the set-up, so the later call reports
        // only the focus the untick sets.
        b.TakeFocus();
        b.Tick(c.unticked, false);
        EXPECT_EQ(Texts(b), c.texts) << c.name;
        EXPECT_EQ(b.Kinds(), c.kinds) << c.name;
        EXPECT_EQ(b.TakeFocus(), c.focus) << c.name;
        EXPECT_TRUE(b.OkEnabled()) << c.name;
    }
}

// Unticking the target releases it, so '1' is dropped and the 10 note goes to received; ticking
// cash again restores kinds 3 without moving any amount.
TEST(PaymentBalance, UntickingTheTargetReleasesIt) {
    PaymentBalance b;
    b.Show("100.00", "0");
    TypeInto(b, kCash, "60");
    b.Tick(kCash, false);
    EXPECT_EQ(b.EntryTarget(), std::nullopt);
    EXPECT_EQ(b.BanknoteTarget(), kReceived);
    b.Enter('1');
    b.AddBanknote(10);
    EXPECT_EQ(Texts(b), (QStringList{"", "100.00", "", "10"}));
    b.Tick(kCash, true); // ticking only adds the kind
    EXPECT_EQ(Texts(b), (QStringList{"", "100.00", "", "10"}));
    EXPECT_EQ(b.Kinds(), 3);
}

// CheckOk warns about a ticked kind with no amount before it asks about a short received amount. A
// received amount of 0.00 passes, and so does any received amount when cash is unticked.
TEST(PaymentBalance, OkRefusesWithTheReason) {
    const QString warning =
        "Выбран тип оплаты ''%1'' (стоит флажок),     \r\nно сумма в поле ''%1'' не указана.     "
        "\r\n\r\nВведите сумму или снимите флажок.     ";
    const QString question =
        "Сумма наличных, переданная покупателем,     \r\nменьше суммы оплаты 'наличными'.    \r\n"
        "Сдача не будет рассчитана.     \r\n\r\nПродолжить? ";
    using Kind = PayOkCheck::Kind;
    const struct {
        const char* name;
        std::function<void(PaymentBalance&)> setUp;
        Kind kind;
        QString text;
    } cases[] = {
        {"balanced", [](PaymentBalance&) {}, Kind::Passed, {}},
        {"empty cash", [](PaymentBalance& b) { b.Show("0.00", "0"); }, Kind::Warning,
         warning.arg("наличными")},
        {"empty cashless",
         [](PaymentBalance& b) {
             b.Tick(kCashless, true);
             b.Tick(kPrepay, true);
         },
         Kind::Warning, warning.arg("безналичными")},
        {"empty prepayment", [](PaymentBalance& b) { b.Tick(kPrepay, true); }, Kind::Warning,
         warning.arg("предоплатой")},
        {"received short", [](PaymentBalance& b) { b.SetText(kReceived, "50"); }, Kind::Question, question},
        {"received a cent short", [](PaymentBalance& b) { b.SetText(kReceived, "99.99"); }, Kind::Question,
         question},
        {"received enough", [](PaymentBalance& b) { b.SetText(kReceived, "100"); }, Kind::Passed, {}},
        {"received zero", [](PaymentBalance& b) { b.SetText(kReceived, "0.00"); }, Kind::Passed, {}},
        {"received short, nothing in cash",
         [](PaymentBalance& b) {
             b.Tick(kCashless, true);
             TypeInto(b, kCashless, "100");
             b.Tick(kCash, false);
             b.SetText(kReceived, "5");
         },
         Kind::Passed,
         {}},
    };
    for (const auto& c : cases) {
        PaymentBalance b;
        b.Show("100.00", "0");
        c.setUp(b);
        const PayOkCheck check = b.CheckOk();
        EXPECT_EQ(check.kind, c.kind) << c.name;
        EXPECT_EQ(check.text, c.text) << c.name;
    }
}

// The change is nullopt when received is empty or below cash, and otherwise the difference in
// Units: 100 − 60.35 = 39.65, stored as 39'650'000.
TEST(PaymentBalance, ChangeIsWhatTheReceivedAmountLeavesOverCash) {
    const struct {
        const char* cash;
        const char* received;
        std::optional<Units> change;
    } cases[] = {
        {"100.00", "", std::nullopt},   {"100.00", "50", std::nullopt}, {"100.00", "100", 0},
        {"100.00", "500", 400'000'000}, {"60.35", "100", 39'650'000},
    };
    for (const auto& c : cases) {
        PaymentBalance b;
        b.Show("100.00", "0");
        b.SetText(kCash, c.cash);
        b.SetText(kReceived, c.received);
        EXPECT_EQ(b.Change(), c.change) << c.cash << " " << c.received;
    }
}

TEST(PaymentBalance, ContactLabelsNameTheWayTheReceiptIsSent) {
    // The value gets a leading space after the caption, and ContactKind::None gives an empty
    // caption and value even with a contact.
    EXPECT_EQ(ContactLabels(ContactKind::Email, "a@b.ru").caption, "Отправить чек на e-mail : ");
    EXPECT_EQ(ContactLabels(ContactKind::Email, "a@b.ru").value, " a@b.ru");
    EXPECT_EQ(ContactLabels(ContactKind::Phone, "+79001234567").caption, "Отправить чек на телефон : ");
    EXPECT_EQ(ContactLabels(ContactKind::Phone, "+79001234567").value, " +79001234567");
    EXPECT_EQ(ContactLabels(ContactKind::None, "a@b.ru").caption, "");
    EXPECT_EQ(ContactLabels(ContactKind::None, "a@b.ru").value, "");
}

} // namespace
