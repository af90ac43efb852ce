/*
 * Tests how the sales screen applies its stored options when it starts. Each case writes option
 * rows or table rows through the fixture, calls ShowScreen and then checks both core.state and the
 * widgets. The cases cover the default operation type, the tax-system caption, the payment sign
 * and e-mail, and permissive mode with its chosen mark types. The last test checks that saving the
 * settings dialog changes the screen while it is running.
 */
#include "SalesScreenFixture.h"
#include "admin/uOptions.h"
#include "sale/OperationCodes.h"
#include "support/ScriptedResponder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

using namespace orkal;
using orkal::testing::SalesScreenFixture;

class StartRules : public SalesScreenFixture {};

// A missing row, "0", the out-of-range "5" and the non-numeric "abc" all fall back to ПРИХОД. "2"
// shows the return field under ВОЗВРАТ ПРИХОДА, while "4" gives ВОЗВРАТ РАСХОДА without that
// field.
TEST_F(StartRules, OperationTypeFromOperDefault) {
    struct Case {
        const char* option; // nullptr: no row at all
        const char* caption;
        bool returnFieldVisible;
    } cases[] = {{nullptr, "ПРИХОД", false}, {"0", "ПРИХОД", false},         {"5", "ПРИХОД", false},
                 {"abc", "ПРИХОД", false},   {"2", "ВОЗВРАТ ПРИХОДА", true}, {"4", "ВОЗВРАТ РАСХОДА", false}};
    for (const auto& c : cases) {
        // The nullptr case is passed as an empty value.
        ASSERT_TRUE(module->SetOption("OperDefault", c.option ? c.option : ""));
        auto& s = ShowScreen();
        EXPECT_EQ(s.View().lblOperationType->text(), c.caption) << (c.option ? c.option : "none");
        EXPECT_EQ(s.View().edFPD->isVisible(), c.returnFieldVisible) << (c.option ? c.option : "none");
        EXPECT_TRUE(s.View().edFPD->text().isEmpty());
    }
}

// Only codes 1, 2, 4, 16 and 32 are recognised; 8, 3, empty and "x" give code 0, "не указана", in
// red. The VAT flag adds "с НДС" to the УСН captions, but with code 32 and flag 1 the caption
// stays a plain "Патент".
TEST_F(StartRules, TaxSystemCaptionFollowsTheTableAndVatFlag) {
    struct Case {
        const char* taxSystem;
        const char* usnWithVat;
        int code;
        const char* caption;
        const char* colour;
    } cases[] = {{"8", "0", 0, "не указана", "red"},
                 {"3", "0", 0, "не указана", "red"},
                 {"", "0", 0, "не указана", "red"},
                 {"x", "1", 0, "не указана", "red"},
                 {"2", "1", 2, "УСН (доход) с НДС", "green"},
                 {"2", "0", 2, "УСН (доход)", "green"},
                 {"4", "1", 4, "УСН (доход-расход) с НДС", "green"},
                 {"32", "1", 32, "Патент", "green"},
                 {"1", "0", 1, "ОСН (общая)", "green"},
                 {"16", "0", 16, "ЕСХН", "green"}};
    for (const auto& c : cases) {
        SetOptions({{"TaxSystem", c.taxSystem}, {"USNWithNDS", c.usnWithVat}});
        auto& s = ShowScreen();
        EXPECT_EQ(core.state.TaxSystem(), c.code) << c.taxSystem;
        EXPECT_EQ(s.View().lblTaxSystem->text(), c.caption) << c.taxSystem;
        EXPECT_TRUE(s.View().lblTaxSystem->styleSheet().contains(c.colour)) << c.taxSystem;
    }
}

TEST_F(StartRules, PaymentSignDocumentKindAndEmail) {
    // The e-mail is trimmed. With nothing else set, the payment sign is full payment and the
    // document kind is 3.
    SetOptions({{"Email", " shop@example.ru "}});
    auto& s = ShowScreen();
    EXPECT_EQ(core.state.PaymentMethodSign(), sale::kFullPayment);
    EXPECT_TRUE(s.View().M_FullPay->isChecked());
    EXPECT_EQ(core.state.DocumentKind(), 3);
    EXPECT_EQ(core.state.OwnEmail(), "shop@example.ru");
    EXPECT_EQ(s.windowTitle(), "Рабочее место кассира - режим регистрации");
}

TEST_F(StartRules, WithoutMarkTypeTablePermissiveModeIsSwitchedOff) {
    Exec("DROP TABLE MARKTYPERRUSED"); // a database from before the table
    SetOptions({{"APICheck", "1"}, {"APIToken", "secret"}});
    auto& s = ShowScreen();
    // Without the table, the start writes APICheck back to 0 and clears the token, so the panel
    // reads ОТКЛ in red.
    EXPECT_EQ(module->GetOption("APICheck"), "0");
    EXPECT_FALSE(core.state.ApiOptions().enabled);
    EXPECT_TRUE(core.state.ApiOptions().token.isEmpty());
    EXPECT_EQ(s.View().StatusPanel2->text(), "Разрешительный режим ОТКЛ");
    EXPECT_TRUE(s.View().StatusPanel2->styleSheet().contains("red"));
}

class PermissiveModeStart : public StartRules {
protected:
    // Inserts one row per code; an empty list inserts nothing and leaves the table empty.
    void CreateMarkTypes(std::initializer_list<int> codes) {
        for (int code : codes)
            Exec("INSERT INTO MARKTYPERRUSED (MARKTYPECODE) VALUES (?)", {code});
    }
};

TEST_F(PermissiveModeStart, ChosenMarkTypesFillBothSetsAndTheHint) {
    CreateMarkTypes({2, 300, 17});
    SetOptions({{"APICheck", "1"},
                {"APIToken", " tok "},
                {"APIHost", " https://127.0.0.1:1 "},
                {"APIURL", "/api/v4/true-api"},
                {"APITimeout", "abc"},
                {"BlockSaleByLimitTime", "1"},
                {"LMHost", "http://127.0.0.1:5995"},
                {"LMLogin", "admin"},
                {"LMPassword", "pw"}});
    auto& s = ShowScreen();
    // Of 2, 300 and 17, only 2 and 17 enter the online set. The offline set equals it, and the
    // tooltip lists each type after a newline.
    EXPECT_TRUE(core.state.OnlineCheckTypes().Contains(2));
    EXPECT_TRUE(core.state.OnlineCheckTypes().Contains(17));
    EXPECT_EQ(core.state.OnlineCheckTypes().Count(), 2); // 300 is no byte code
    EXPECT_EQ(core.state.OfflineCheckTypes(), core.state.OnlineCheckTypes());
    EXPECT_EQ(s.View().StatusPanel2->toolTip(), "\nТип 2\nТип 17");

    // Token and host are trimmed, and the unreadable timeout "abc" gives 1500 ms.
    const auto& api = core.state.ApiOptions();
    EXPECT_TRUE(api.enabled);
    EXPECT_EQ(api.token, "tok");
    EXPECT_EQ(api.host, "https://127.0.0.1:1") << "trimmed; a closed loopback port, so the start asks nobody";
    EXPECT_EQ(api.timeoutMs, 1500);
    EXPECT_TRUE(api.blockSaleByLimitTime);
    EXPECT_EQ(api.lmLogin, "admin");
    EXPECT_EQ(module->GetOption("APICheck"), "1");
    EXPECT_EQ(s.View().StatusPanel2->text(), "Разрешительный режим ВКЛ");
    EXPECT_TRUE(s.View().StatusPanel2->styleSheet().contains("green"));
}

TEST_F(PermissiveModeStart, EmptyChoiceSwitchesTheModeOff) {
    // An empty choice while APICheck is 1 is written back as 0 and leaves the tooltip empty.
    CreateMarkTypes({});
    SetOptions({{"APICheck", "1"}});
    auto& s = ShowScreen();
    EXPECT_EQ(module->GetOption("APICheck"), "0");
    EXPECT_TRUE(s.View().StatusPanel2->toolTip().isEmpty());
}

TEST_F(PermissiveModeStart, UnknownBlockFlagCountsAsOffAndStartGoesOn) {
    CreateMarkTypes({2});
    // The unknown flag 7 counts as off and the start carries on: TaxSystem 1 still applies, and
    // OperDefault 3 gives expense.
    SetOptions({{"APICheck", "1"}, {"BlockSaleByLimitTime", "7"}, {"TaxSystem", "1"}, {"OperDefault", "3"}});
    ShowScreen();
    EXPECT_FALSE(core.state.ApiOptions().blockSaleByLimitTime);
    EXPECT_EQ(core.state.TaxSystem(), 1);
    EXPECT_EQ(core.state.OperationType(), sale::kExpense);
}

TEST_F(PermissiveModeStart, SavedSettingsSwitchTheRunningScreen) {
    SetOptions({{"TaxSystem", "2"}, {"USNWithNDS", "0"}});
    auto& s = ShowScreen();
    // The cashier is an administrator; the settings item is checked to be enabled after the
    // Service menu's aboutToShow.
    core.state.SetCashier({1, "Админ", "", "", sale::kAdministrator});
    EXPECT_EQ(s.View().StatusPanel2->text(), "Разрешительный режим ОТКЛ");
    EXPECT_EQ(s.View().lblTaxSystem->text(), "УСН (доход)");

    orkal::testing::ScriptedResponder door;
    // Drives the TfmOptions widgets directly and returns the dialog's result after OK. The
    // chAPICheck click toggles the box, so the second round turns the mode off again.
    auto save = [](QDialog& dialog, bool on) {
        auto& w = static_cast<admin::TfmOptions&>(dialog);
        if (on) {
            w.chAPICheck->click();
            w.edTokenAPI->setText("tok");
            w.edHost->setText("https://127.0.0.1:1"); // a closed loopback port: nobody is asked
            // Adding row 0 of the source list leads to the chosen types {4} asserted below.
            w.permissiveTypes.source->setCurrentRow(0);
            w.permissiveTypes.add->click();
        } else {
            w.chAPICheck->click();
        }
        w.chUSNWithNDS->setChecked(on);
        w.btnOK->click();
        return dialog.result();
    };
    door.ExpectDialog([&](QDialog& d) { return save(d, true); });
    emit s.View().MService->aboutToShow();
    ASSERT_TRUE(s.View().MOptions->isEnabled());
    s.View().MOptions->trigger();
    EXPECT_TRUE(core.state.ApiOptions().enabled);
    EXPECT_EQ(core.state.ApiOptions().token, "tok");
    EXPECT_EQ(core.state.ChosenMarkTypes(), std::vector<int>{4});
    EXPECT_EQ(s.View().StatusPanel2->text(), "Разрешительный режим ВКЛ");
    EXPECT_TRUE(s.View().StatusPanel2->styleSheet().contains("green"));
    EXPECT_EQ(s.View().StatusPanel2->toolTip(), "\nТип 4");
    EXPECT_EQ(s.View().lblTaxSystem->text(), "УСН (доход) с НДС");
    EXPECT_EQ(core.state.TaxSystem(), 2);

    door.ExpectDialog([&](QDialog& d) { return save(d, false); });
    s.View().MOptions->trigger();
    EXPECT_FALSE(core.state.ApiOptions().enabled);
    EXPECT_EQ(s.View().StatusPanel2->text(), "Разрешительный режим ОТКЛ");
    EXPECT_TRUE(s.View().StatusPanel2->styleSheet().contains("red"));
    EXPECT_TRUE(s.View().StatusPanel2->toolTip().isEmpty());
    EXPECT_EQ(s.View().lblTaxSystem->text(), "УСН (доход)");
    // Neither round showed a message box.
    EXPECT_TRUE(door.Boxes().empty());
}
