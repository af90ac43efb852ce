// "Покупатель", "Продажа юрлицу (ИП)" and "Телефон / e-mail" on the sales screen: what the receipt
// keeps and what the screen shows.
#include "SalesScreenFixture.h"
#include "register/uBuyerData.h"
#include "register/uTelefon.h"

#include <QCheckBox>
#include <QRadioButton>

using namespace orkal;
using orkal::testing::ScriptedResponder;

namespace {

// Each test gets its sales screen from ShowScreen() and reads the receipt's state through
// core.receipt; this subclass adds nothing of its own.
class BuyerAndContact : public orkal::testing::SalesScreenFixture {};

TEST_F(BuyerAndContact, TheBuyerIsShownKeptAndClearedByUntickingTheBox) {
    // The dialog's answer is queued before the click that opens it, so the scripted lambda fills
    // in and confirms the dialog while the click is still running.
    ScriptedResponder door;
    auto& s = ShowScreen();
    const auto& v = s.View();
    door.ExpectDialog([](QDialog& d) {
        auto& buyer = dynamic_cast<kkt::TfmBuyerData&>(d);
        // The spaces around the name are typed on purpose: the receipt state and the label below
        // expect "ООО Ромашка" with them trimmed off.
        buyer.edBuyerName->setText(" ООО Ромашка ");
        buyer.edBuyerINN->setText("7707083893");
        buyer.findChild<QPushButton*>("btnOK")->click();
        return buyer.result();
    });
    v.btnLE->click();
    EXPECT_TRUE(v.chLE->isChecked());
    EXPECT_TRUE(core.receipt.State().legalEntity);
    EXPECT_EQ(core.receipt.State().buyerName, "ООО Ромашка");
    EXPECT_EQ(v.lblBuyerName->text(), "ООО Ромашка");
    EXPECT_EQ(v.lblBuyerInn->text(), "7707083893");
    EXPECT_FALSE(v.lblBuyerName->isHidden());

    // Unticking the box alone clears legalEntity and buyerName and empties and hides the label; no
    // dialog is scripted for this step.
    v.chLE->setChecked(false);
    EXPECT_FALSE(core.receipt.State().legalEntity);
    EXPECT_TRUE(core.receipt.State().buyerName.isEmpty());
    EXPECT_TRUE(v.lblBuyerName->isHidden());
    EXPECT_TRUE(v.lblBuyerName->text().isEmpty());
}

TEST_F(BuyerAndContact, TheContactGoesWithTheReceipt) {
    ScriptedResponder door;
    auto& s = ShowScreen();
    door.ExpectDialog([](QDialog& d) {
        auto& contact = dynamic_cast<kkt::TfmTelefon&>(d);
        contact.rbTlf->setChecked(true);
        // The number typed with a space and a hyphen comes back in the receipt as "+79991234567"
        // with contactTag "2".
        contact.edTlf->setText("999 123-45-67");
        contact.findChild<QPushButton*>("btnOK")->click();
        return contact.result();
    });
    s.View().btnTelefon->click();
    EXPECT_EQ(core.receipt.State().contact, "+79991234567");
    EXPECT_EQ(core.receipt.State().contactTag, "2");
    // Emptied in the dialog: no contact any more.
    door.ExpectDialog([](QDialog& d) {
        auto& contact = dynamic_cast<kkt::TfmTelefon&>(d);
        // When the dialog opens again it shows the stored number as ten digits, without the "+7".
        EXPECT_EQ(contact.edTlf->text(), "9991234567");
        contact.edTlf->clear();
        contact.findChild<QPushButton*>("btnOK")->click();
        return contact.result();
    });
    s.View().btnTelefon->click();
    EXPECT_TRUE(core.receipt.State().contact.isEmpty());
    // An emptied field leaves the contact empty and sets contactTag back to "0".
    EXPECT_EQ(core.receipt.State().contactTag, "0");
}

} // namespace
