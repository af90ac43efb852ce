// The VAT, customs declaration and prescription prompts, driven offscreen through the door.
#include "admin/uDeclareNumber.h"
#include "admin/uQueryTaxRate.h"
#include "admin/uRecipeInfo.h"
#include "db/CodeTables.h"
#include "sale/ReceiptModel.h"
#include "support/ScriptedResponder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace orkal;
using admin::TfmDeclareNumber;
using admin::TfmQueryTaxRate;
using admin::TfmRecipeInfo;
using orkal::testing::ScriptedResponder;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// For each of the twelve rates, OK with nothing chosen does nothing. Choosing the rate and
// pressing OK closes the dialog with result rate plus 20. AskVatRate turns that back into the
// rate; for rate 3 the result is 23 and the return value is 3.
TEST(VatPrompt, OffersTheTwelveRatesWithNothingChosenAndEndsWithRatePlusTwenty) {
    ScriptedResponder door;
    for (int wanted = 1; wanted <= 12; ++wanted) {
        // The script's return value reaches AskVatRate as the dialog result.
        door.ExpectDialog([&](QDialog& d) {
            auto& prompt = dynamic_cast<TfmQueryTaxRate&>(d);
            d.show();
            EXPECT_EQ(d.windowTitle(), "Укажите ставку НДС");
            // No rate is preselected, even though each pass chose one before.
            EXPECT_EQ(prompt.cmbTaxRate->currentIndex(), -1); // every time anew
            EXPECT_EQ(d.focusWidget(), prompt.cmbTaxRate);
            EXPECT_EQ(prompt.cmbTaxRate->count(), 12);
            for (int i = 0; i < prompt.cmbTaxRate->count(); ++i)
                EXPECT_EQ(prompt.cmbTaxRate->itemText(i), db::VatRateListText(i + 1));
            prompt.btnOK->click(); // nothing chosen: nothing happens
            EXPECT_TRUE(d.isVisible());
            prompt.cmbTaxRate->setCurrentIndex(wanted - 1);
            prompt.btnOK->click();
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(d.result(), wanted + 20);
            return d.result();
        });
        EXPECT_EQ(admin::AskVatRate(), wanted);
    }

    // Cancel after choosing a rate makes AskVatRate return 0.
    door.ExpectDialog([&](QDialog& d) {
        auto& prompt = dynamic_cast<TfmQueryTaxRate&>(d);
        d.show();
        prompt.cmbTaxRate->setCurrentIndex(0);
        prompt.btnCancel->click();
        return d.result();
    });
    EXPECT_EQ(admin::AskVatRate(), 0);
    EXPECT_TRUE(door.Boxes().empty());
}

// Two positions that both carry "СТАРЫЙ" as their declaration, with the first one current. Rows
// are counted from 1, as Cell(1, …) shows.
class DeclarationPrompt : public ::testing::Test {
protected:
    DeclarationPrompt() {
        for (const char* id : {"1", "2"}) {
            sale::NewPosition p;
            p.goodId = id;
            p.kind = "P";
            p.name = "Товар";
            p.price = "10.00";
            p.declaration = "СТАРЫЙ";
            receipt.AddPosition(p);
        }
        receipt.SetCurrentRow(1);
    }

    // Types the text, presses OK and says whether the window closed.
    bool Enter(const QString& text) {
        bool closed = false;
        door.ExpectDialog([&](QDialog& d) {
            auto& prompt = dynamic_cast<TfmDeclareNumber&>(d);
            d.show();
            EXPECT_EQ(d.windowTitle(), "Номер таможенной декларации");
            EXPECT_EQ(prompt.Edit1->text(), "");
            prompt.Edit1->setText(text);
            prompt.btnOK->click();
            // Visibility is read before closing. Only an accepted number hides the window.
            closed = !d.isVisible();
            if (!closed)
                prompt.btnClose->click();
            return d.result();
        });
        // AskDeclarationNumber returns true exactly when the window closed on OK and the number
        // was written.
        const bool written = admin::AskDeclarationNumber(receipt);
        EXPECT_EQ(written, closed);
        return closed;
    }

    // `screen` is declared before `receipt`, so it is built first, as members are built in
    // declaration order.
    sale::SalesScreenState screen;
    sale::ReceiptModel receipt{screen};
    ScriptedResponder door;
};

TEST_F(DeclarationPrompt, ThirtyTwoCharactersAreWrittenIntoTheCurrentRowAndThirtyThreeRefused) {
    // A 32-character number, the longest that is accepted.
    const QString n32 = "10702010/050324/0001234/ABCDEFGH";
    ASSERT_EQ(n32.size(), 32);

    door.ExpectMessage(MessageButton::Ok);
    // Thirty-three characters give one error box with an empty caption, and the row keeps its old
    // value.
    EXPECT_FALSE(Enter(n32 + "9"));
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].kind, MessageKind::Error);
    EXPECT_EQ(door.Boxes()[0].caption, "");
    EXPECT_EQ(door.Boxes()[0].text, "Номер тамож.декларации не может быть длиннее 32 символов.    ");
    EXPECT_EQ(receipt.Cell(1, sale::kColDeclaration), "СТАРЫЙ");

    // Surrounding spaces are trimmed before the length check. The 35 characters typed become 32,
    // which go into the current row only.
    EXPECT_TRUE(Enter("  " + n32 + " "));
    EXPECT_EQ(receipt.Cell(1, sale::kColDeclaration), n32);
    EXPECT_EQ(receipt.Cell(2, sale::kColDeclaration), "СТАРЫЙ");

    receipt.SetCurrentRow(2);
    EXPECT_TRUE(Enter("   ")); // an empty number clears the row's
    EXPECT_EQ(receipt.Cell(2, sale::kColDeclaration), "");
    EXPECT_EQ(receipt.Cell(1, sale::kColDeclaration), n32);
    // The only box in the whole test is the one from the refused 33 characters.
    EXPECT_EQ(door.Boxes().size(), 1u);
}

// The script neither shows the window nor presses OK. Closing with a typed number writes nothing
// and returns false.
TEST_F(DeclarationPrompt, ClosingWritesNothing) {
    door.ExpectDialog([&](QDialog& d) {
        auto& prompt = dynamic_cast<TfmDeclareNumber&>(d);
        prompt.Edit1->setText("123");
        prompt.btnClose->click();
        return d.result();
    });
    EXPECT_FALSE(admin::AskDeclarationNumber(receipt));
    EXPECT_EQ(receipt.Cell(1, sale::kColDeclaration), "СТАРЫЙ");
}

// `prompt` keeps its form between questions, and every Ask runs a script on the dialog it shows.
class RecipePromptTest : public ::testing::Test {
protected:
    using Script = std::function<void(TfmRecipeInfo&)>;
    // The window is shown before the script runs so that visibility checks mean something. The
    // answer comes from prompt.Ask.
    std::optional<QString> Ask(Script script) {
        door.ExpectDialog([&](QDialog& d) {
            auto& form = dynamic_cast<TfmRecipeInfo&>(d);
            d.show();
            script(form);
            return d.result();
        });
        return prompt.Ask();
    }

    admin::RecipePrompt prompt;
    ScriptedResponder door;
};

TEST_F(RecipePromptTest, StartsWithoutRecipeAndEnablesTheDocumentByChoice) {
    Ask([&](TfmRecipeInfo& f) {
        EXPECT_EQ(f.windowTitle(), "");
        EXPECT_EQ(f.RadioGroup1->title(), " Отпуск ");
        EXPECT_EQ(f.rbWithoutRecipe->text(), "без рецепта/требования");
        EXPECT_EQ(f.rbPrescription->text(), "по рецепту");
        EXPECT_EQ(f.rbRequirement->text(), "по требованию");
        EXPECT_TRUE(f.rbWithoutRecipe->isChecked());
        // The date defaults to today in day.month.year form.
        EXPECT_EQ(f.DateTimePicker1->date(), QDate::currentDate());
        EXPECT_EQ(f.DateTimePicker1->displayFormat(), "dd.MM.yyyy");
        struct Case {
            QRadioButton* choice;
            const char* label;
            bool enabled;
        };
        // The order ends with "without recipe", so the fields end up closed again.
        const Case cases[] = {{f.rbPrescription, "Номер рецепта", true},
                              {f.rbRequirement, "Номер требования", true},
                              {f.rbWithoutRecipe, "Номер документа", false}};
        EXPECT_EQ(f.lblDocNumber->text(), "Номер документа");
        EXPECT_FALSE(f.edDocNumber->isEnabled());
        EXPECT_FALSE(f.DateTimePicker1->isEnabled());
        for (const Case& c : cases) {
            c.choice->click();
            EXPECT_EQ(f.lblDocNumber->text(), c.label);
            EXPECT_EQ(f.edDocNumber->isEnabled(), c.enabled) << c.label;
            EXPECT_EQ(f.DateTimePicker1->isEnabled(), c.enabled) << c.label;
        }
        f.edDocNumber->setText("55"); // ignored without a document
        f.btnOK->click();
    });
    // OK without a document gives an empty text, and no box is raised.
    EXPECT_EQ(prompt.RequisiteText(), "");
    EXPECT_TRUE(door.Boxes().empty());
}

TEST_F(RecipePromptTest, NumberIsRequiredAndTheTextCarriesNumberAndDate) {
    struct Case {
        bool prescription;
        const char* missing;
        const char* text;
    };
    // The text joins a type code, the number and the date as ddMMyy. For 5 March 2024 the date
    // reads 050324. The two missing-number messages also differ in their punctuation.
    const Case cases[] = {{true, "Не указан номер рецепта   ", "tm=VPR&dn=123&dd=050324"},
                          {false, "Не указан номер требования.   ", "tm=VPT&dn=123&dd=050324"}};
    for (const Case& c : cases) {
        door.ClearRecord();
        door.ExpectMessage(MessageButton::Ok);
        const auto text = Ask([&](TfmRecipeInfo& f) {
            (c.prescription ? f.rbPrescription : f.rbRequirement)->click();
            f.DateTimePicker1->setDate(QDate(2024, 3, 5));
            // A blank number raises an error box and keeps the window open. After "123" is typed,
            // OK closes it.
            f.edDocNumber->setText("  ");
            f.btnOK->click();
            EXPECT_TRUE(f.isVisible());
            f.edDocNumber->setText("123");
            f.btnOK->click();
            EXPECT_FALSE(f.isVisible());
        });
        ASSERT_EQ(door.Boxes().size(), 1u);
        EXPECT_EQ(door.Boxes()[0].kind, MessageKind::Error);
        EXPECT_EQ(door.Boxes()[0].text, c.missing);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(prompt.RequisiteText(), c.text);
    }
}

// The prompt owns its form. Closing before any OK frees the form; after one OK the form is kept
// with its choices and reused, even when later closed.
TEST_F(RecipePromptTest, FreedWhenClosedBeforeAnyOkAndKeptWithItsChoiceAfterOne) {
    EXPECT_EQ(prompt.Form(), nullptr);
    const auto cancelled = Ask([&](TfmRecipeInfo& f) {
        f.rbRequirement->click();
        f.edDocNumber->setText("9");
        f.reject();
    });
    EXPECT_FALSE(cancelled);
    // A cancelled first question leaves no form, so the next Ask starts with a fresh one.
    EXPECT_EQ(prompt.Form(), nullptr);

    const auto first = Ask([&](TfmRecipeInfo& f) {
        EXPECT_TRUE(f.rbWithoutRecipe->isChecked()); // a fresh window
        EXPECT_EQ(f.edDocNumber->text(), "");
        f.rbPrescription->click();
        f.DateTimePicker1->setDate(QDate(2024, 3, 5));
        f.edDocNumber->setText("123");
        f.btnOK->click();
    });
    EXPECT_EQ(first, "tm=VPR&dn=123&dd=050324");
    TfmRecipeInfo* kept = prompt.Form();
    ASSERT_NE(kept, nullptr);

    // The second question shows the same object with the choices made the last time.
    const auto second = Ask([&](TfmRecipeInfo& f) {
        EXPECT_EQ(&f, kept);
        EXPECT_TRUE(f.rbPrescription->isChecked());
        EXPECT_EQ(f.DateTimePicker1->date(), QDate(2024, 3, 5));
        EXPECT_EQ(f.edDocNumber->text(), "123");
        EXPECT_TRUE(f.edDocNumber->isEnabled());
        EXPECT_EQ(prompt.RequisiteText(), ""); // the last answer is gone once asked again
        f.reject();
    });
    EXPECT_FALSE(second);
    EXPECT_EQ(prompt.Form(), kept); // kept even when closed now

    const auto third = Ask([&](TfmRecipeInfo& f) {
        f.rbWithoutRecipe->click();
        f.btnOK->click();
    });
    // OK without a document gives an empty string, not an empty optional as cancelling does.
    EXPECT_EQ(third, QString(""));
    EXPECT_EQ(prompt.Form(), kept);
    EXPECT_TRUE(door.Boxes().empty());
}

} // namespace
