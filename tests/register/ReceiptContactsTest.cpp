// The buyer of a sale to a legal entity and the customer's phone or e-mail: the rules, and the
// two dialogs driven as a cashier does, with their boxes.
#include "register/ReceiptContacts.h"

#include "register/uBuyerData.h"
#include "register/uTelefon.h"
#include "support/ScriptedResponder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>
#include <gtest/gtest.h>

using namespace orkal::kkt;
using orkal::platform::MessageButton;
using orkal::platform::MessageKind;
using orkal::testing::ScriptedResponder;

namespace {

// Each row gives a name and tax number with the outcome and error text CheckBuyer must return. A
// blank name clears the buyer whatever the number. An empty number is still set. Both 10 and 12
// digits pass. A 9-digit number is refused for its length, and a 10-character one with a letter
// for its content.
TEST(ReceiptContacts, BuyerRules) {
    const struct {
        const char* name;
        const char* inn;
        BuyerCheck::Outcome outcome;
        const char* error;
    } cases[] = {
        {"  ", "7707083893", BuyerCheck::Outcome::Clear, ""},
        {" ООО Ромашка ", " 7707083893 ", BuyerCheck::Outcome::Set, ""},
        {"ИП Петров", "500100732259", BuyerCheck::Outcome::Set, ""},
        {"ИП Петров", "", BuyerCheck::Outcome::Set, ""},
        {"ООО Ромашка", "770708389", BuyerCheck::Outcome::Refused, kBadInnLength},
        {"ООО Ромашка", "77070838A3", BuyerCheck::Outcome::Refused, kBadInn},
    };
    // The name and number are streamed after a failed check so the row at fault shows in the
    // output.
    for (const auto& c : cases) {
        const BuyerCheck check = CheckBuyer(c.name, c.inn);
        EXPECT_EQ(check.outcome, c.outcome) << c.name << " / " << c.inn;
        EXPECT_EQ(check.error, QString(c.error)) << c.inn;
    }
    // Blanks around both fields are trimmed in a Set result, so the name and number stored for the
    // receipt carry none.
    EXPECT_EQ(CheckBuyer(" ООО Ромашка ", " 7707083893 ").name, "ООО Ромашка");
    EXPECT_EQ(CheckBuyer(" ООО Ромашка ", " 7707083893 ").inn, "7707083893");
}

// Blank e-mail text clears the contact, and blanks inside an address are dropped. An address with
// nothing before the @, or with no @, is refused. A phone is reduced to digits and prefixed with
// +7, so " 999 123-45-67 " gives "+79991234567". An eight-digit "99912345" is still set as
// "+799912345" but flagged unusual. Letters, or a +7 typed by hand, are refused.
TEST(ReceiptContacts, EmailAndPhoneRules) {
    const struct {
        bool email;
        const char* text;
        ContactCheck::Outcome outcome;
        const char* contact;
        bool unusual;
    } cases[] = {
        {true, " ", ContactCheck::Outcome::Clear, "", false},
        {true, " shop @ mail.ru ", ContactCheck::Outcome::Set, "shop@mail.ru", false},
        {true, "@mail.ru", ContactCheck::Outcome::Refused, "", false},
        {true, "mail.ru", ContactCheck::Outcome::Refused, "", false},
        {false, "", ContactCheck::Outcome::Clear, "", false},
        {false, " 999 123-45-67 ", ContactCheck::Outcome::Set, "+79991234567", false},
        {false, "99912345", ContactCheck::Outcome::Set, "+799912345", true},
        {false, "999 12a 45 67", ContactCheck::Outcome::Refused, "", false},
        {false, "+7 999 123 45 67", ContactCheck::Outcome::Refused, "", false},
    };
    for (const auto& c : cases) {
        const ContactCheck check = c.email ? CheckEmail(c.text) : CheckPhone(c.text);
        EXPECT_EQ(check.outcome, c.outcome) << c.text;
        EXPECT_EQ(check.contact, QString(c.contact)) << c.text;
        EXPECT_EQ(check.unusualPhone, c.unusual) << c.text;
        // The error text is compared only for refused input and the kind only for set input; a
        // cleared result is judged by outcome and contact alone.
        if (check.outcome == ContactCheck::Outcome::Refused) {
            EXPECT_EQ(check.error, QString(c.email ? kBadEmail : kBadPhone)) << c.text;
        }
        if (check.outcome == ContactCheck::Outcome::Set) {
            EXPECT_EQ(check.kind, c.email ? ContactKind::Email : ContactKind::Phone);
        }
    }
}

// ScriptedResponder answers the message boxes: ExpectMessage queues the button the next box is
// answered with, and Boxes records each box shown, with its kind and text.
TEST(ReceiptContacts, BuyerDialogRefusesABadTaxNumberAndKeepsTheWindow) {
    ScriptedResponder door;
    TfmBuyerData dialog("", "", nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Покупатель");
    EXPECT_FALSE(dialog.btnChoose->isEnabled());
    dialog.edBuyerName->setText("ООО Ромашка");
    dialog.edBuyerINN->setText("770708389");
    door.ExpectMessage(MessageButton::Ok);
    dialog.findChild<QPushButton*>("btnOK")->click();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].kind, MessageKind::Error);
    EXPECT_EQ(door.Boxes()[0].text, kBadInnLength);
    // A result still 0 means the dialog was neither accepted nor rejected, so the cashier corrects
    // the number in the same window.
    EXPECT_EQ(dialog.result(), 0);
    dialog.edBuyerINN->setText("7707083893");
    dialog.findChild<QPushButton*>("btnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result().outcome, BuyerCheck::Outcome::Set);
    // Letters cannot be typed into the tax number.
    QString typed = "12a";
    int at = 3;
    // "12a" with the cursor at its end is Invalid rather than Intermediate, so the edit rejects
    // the keystroke and the letter never reaches the field.
    EXPECT_EQ(dialog.edBuyerINN->validator()->validate(typed, at), QValidator::Invalid);
}

TEST(ReceiptContacts, ContactDialogAsksAboutAnUnusualNumber) {
    ScriptedResponder door;
    // Built with the shop's own address, no chosen kind and no contact, the dialog starts on
    // e-mail with the phone field disabled, and shows that address in its label.
    TfmTelefon dialog("shop@mail.ru", ContactKind::None, {}, nullptr);
    EXPECT_TRUE(dialog.rbMail->isChecked());
    EXPECT_FALSE(dialog.edTlf->isEnabled());
    EXPECT_TRUE(dialog.lblOwnEmail->text().contains("shop@mail.ru"));
    dialog.rbTlf->setChecked(true);
    EXPECT_TRUE(dialog.edTlf->isEnabled());
    dialog.edTlf->setText("99912345");
    // The eight-digit number raises a question box; answering Cancel leaves the dialog open for a
    // correction.
    door.ExpectMessage(MessageButton::Cancel);
    dialog.findChild<QPushButton*>("btnOK")->click();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].kind, MessageKind::Question);
    EXPECT_EQ(dialog.result(), 0); // Cancel: the number can be corrected
    // The second click, answered Ok, accepts the unusual number as it was typed.
    door.ExpectMessage(MessageButton::Ok);
    dialog.findChild<QPushButton*>("btnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result().contact, "+799912345");

    // A stored phone is shown without its +7 prefix, and with no own address the label says the
    // address is missing.
    TfmTelefon noAddress("", ContactKind::Phone, "+79991234567", nullptr);
    EXPECT_EQ(noAddress.edTlf->text(), "9991234567");
    EXPECT_TRUE(noAddress.lblOwnEmail->text().contains("отсутствует"));
}

} // namespace
