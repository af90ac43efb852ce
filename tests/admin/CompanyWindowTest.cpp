// The company window on a real database, every box answered through the door.
#include "admin/CompanyRules.h"
#include "admin/uCompany.h"
#include "db/CompanyStore.h"
#include "support/DataModuleFixture.h"
#include "support/ScriptedResponder.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orkal;
using admin::TfmCompany;
using orkal::testing::ScriptedResponder;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// Tests use the fixture's database plus a door that answers and records message boxes.
class CompanyWindow : public orkal::testing::DataModuleFixture {
protected:
    db::CompanyInfo Stored() { return db::ReadCompanyInfo(module->Main()); }

    // Types into every field of the window.
    static void Type(TfmCompany& w, const db::CompanyInfo& info) {
        // Pairs all eight line edits with their fields; the first test checks that the window has
        // exactly eight.
        const std::pair<QLineEdit*, QString> fields[] = {
            {w.edCompanyName, info.name}, {w.edCompanyFullName, info.fullName},
            {w.edCompanyINN, info.inn},   {w.edCompanyOGRN, info.ogrn},
            {w.edCompanyTel, info.phone}, {w.edBossPost, info.bossPost},
            {w.edBossFIO, info.bossFio},  {w.edSalesPointInfo, info.salesPointInfo},
        };
        for (const auto& [edit, text] : fields)
            edit->setText(text);
    }

    ScriptedResponder door;
};

// Every value is padded with blanks or a tab, so the stored row shows whether saving trimmed it.
db::CompanyInfo Typed() {
    db::CompanyInfo i;
    i.name = "  ООО \"Ромашка\" ";
    i.fullName = "\tОбщество с ограниченной ответственностью \"Ромашка\"";
    i.inn = " 7701000001 ";
    i.ogrn = "1027700132195 ";
    i.phone = " +7 (495) 000-00-00";
    i.bossPost = " Директор ";
    i.bossFio = "Иванов И. И.  ";
    i.salesPointInfo = "  Магазин у дома, ул. Садовая, 1 ";
    return i;
}

TEST_F(CompanyWindow, EmptyTableOpensEmptyAndOkStoresEveryFieldTrimmed) {
    // The window is opened on an empty table, so every edit starts empty.
    auto w = std::make_unique<TfmCompany>(module->Main());
    w->show();
    EXPECT_EQ(w->windowTitle(), "Организация");
    // Every edit must have its context menu turned off.
    for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
        EXPECT_EQ(e->contextMenuPolicy(), Qt::NoContextMenu) << e->objectName().toStdString();
    }
    EXPECT_EQ(w->findChildren<QLineEdit*>().size(), 8);
    EXPECT_EQ(w->edCompanyTel->toolTip(), "Данные из этого поля  включаются  в \"шапку\"  товарного чека");
    ASSERT_NE(w->findChild<QGroupBox*>(), nullptr);
    EXPECT_EQ(w->findChild<QGroupBox*>()->title(), "  Руководитель  ");
    // The boss's post edit sits inside the group box.
    EXPECT_TRUE(w->edBossPost->parentWidget() == w->findChild<QGroupBox*>());
    EXPECT_EQ(w->Button1->text(), "ОК");
    EXPECT_EQ(w->btnClose->text(), "ЗАКРЫТЬ");

    Type(*w, Typed());
    // OK with valid input closes the window as accepted and raises no box.
    w->Button1->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(door.Boxes().empty());
    // Commits on the main database before the row is read back.
    module->Main().database.CommitRetaining();
    EXPECT_EQ(Stored(), admin::TrimmedCompanyInfo(Typed()));
    EXPECT_EQ(Stored().ogrn, "1027700132195");
    EXPECT_EQ(Stored().phone, "+7 (495) 000-00-00");

    // The next opening shows what was stored, the two extra fields too.
    TfmCompany again(module->Main());
    // A second window loads what was stored, and its Typed() equals the trimmed record.
    EXPECT_EQ(again.Typed(), admin::TrimmedCompanyInfo(Typed()));
    // A picture of the filled window, when an engineer asks for pictures.
    if (const QString shots = qEnvironmentVariable("ORKAL_SCREENSHOT_DIR"); !shots.isEmpty()) {
        again.show();
        QDir().mkpath(shots);
        EXPECT_TRUE(again.grab().save(shots + "/company.png"));
    }
}

TEST_F(CompanyWindow, RefusedInputAndADatabaseFailureKeepTheWindowOpenAndTheRowAsItWas) {
    db::WriteCompanyInfo(module->Main(), admin::TrimmedCompanyInfo(Typed()));
    const db::CompanyInfo before = Stored();
    // The table refuses one name, as a failing disk or a lock would refuse any.
    Exec("ALTER TABLE COMPANY_INFO ADD CONSTRAINT CHK_TEST_NAME CHECK (COMPANY_NAME <> 'СБОЙ')");

    TfmCompany w(module->Main());
    w.show();
    struct Case {
        const char* what;
        QLineEdit* TfmCompany::*field;
        QString text;
        MessageKind kind;
        QString message;
    };
    // The first three cases fail the checks and show warnings. The fourth passes them, because "
    // СБОЙ " is trimmed to the refused name, and the database's refusal then shows an error.
    const Case cases[] = {
        {"10 000 characters", &TfmCompany::edCompanyName, QString(10000, u'Я'), MessageKind::Warning,
         "Поле \"Наименование организации\" длиннее 250 знаков.     "},
        {"inn of 11 digits", &TfmCompany::edCompanyINN, "77010000011", MessageKind::Warning,
         admin::kCompanyInnRefused},
        {"ogrn with letters", &TfmCompany::edCompanyOGRN, "ОГРН", MessageKind::Warning,
         admin::kCompanyOgrnRefused},
        {"database refuses", &TfmCompany::edCompanyName, "  СБОЙ ", MessageKind::Error,
         "Сбой БД при записи информации     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from valid input and spoils a single field.
        Type(w, Typed());
        (w.*c.field)->setText(c.text);
        // The record is cleared so each case sees exactly one box.
        door.ClearRecord();
        door.ExpectMessage(MessageButton::Ok);
        w.Button1->click();
        ASSERT_EQ(door.Boxes().size(), 1u);
        EXPECT_EQ(door.Boxes()[0].kind, c.kind);
        EXPECT_EQ(door.Boxes()[0].caption, "");
        EXPECT_EQ(door.Boxes()[0].text, c.message);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ((w.*c.field)->text(), c.text); // what was typed stays for correcting
        // The stored row is unchanged after every refusal, the database failure included.
        EXPECT_EQ(Stored(), before);
    }

    // Corrected, the same window stores.
    door.ClearRecord();
    // The other edits still hold the valid values typed in the last case, so only the name needs
    // correcting.
    w.edCompanyName->setText("ИП Петров");
    w.Button1->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(door.Boxes().empty());
    EXPECT_EQ(Stored().name, "ИП Петров");
}

TEST_F(CompanyWindow, CloseAndEscapeStoreNothing) {
    db::WriteCompanyInfo(module->Main(), admin::TrimmedCompanyInfo(Typed()));
    const db::CompanyInfo before = Stored();
    // Both the close button and the Escape key reject the window with unsaved edits, and nothing
    // is stored either way.
    for (bool escape : {false, true}) {
        TfmCompany w(module->Main());
        w.show();
        w.edCompanyName->setText("Другое");
        w.edCompanyTel->setText("000");
        if (escape)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.btnClose->click();
        EXPECT_FALSE(w.isVisible()) << escape;
        EXPECT_EQ(w.result(), QDialog::Rejected) << escape;
        EXPECT_EQ(Stored(), before) << escape;
    }
}

} // namespace
