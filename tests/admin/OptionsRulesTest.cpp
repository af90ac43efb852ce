// The settings dialog's rules without its window: what it shows first, what it refuses, what a
// save writes, and how its boxes and lists behave.
#include "admin/OptionsRules.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace orkal;
using admin::OptionsForm;
using db::NamedCode;

namespace {

// Loaded builds a form as if read from storage. A name missing from the map gives an empty QString
// through QMap::value, which is how "nothing stored" is simulated.
OptionsForm Loaded(const QMap<QString, QString>& stored, const db::SettingsLists& lists = {}) {
    return admin::LoadOptionsForm([&](const char* name) { return stored.value(name); }, lists, {});
}

// A form that passes every check: the permissive mode on with everything it needs.
OptionsForm Valid() {
    // Switching the mode on with a token keeps the default host, URL, time-out and module host
    // shown in the first test. Adding one permissive type then makes CheckOptionsForm find no
    // fault.
    OptionsForm f = Loaded({{"APICheck", "1"}, {"APIToken", "tok"}});
    f.permissiveTypes = {{"молочная продукция", 13}};
    return f;
}

// QMap::insert replaces an earlier value, so a name written twice would show only its last value
// here.
QMap<QString, QString> Written(const db::SettingsSave& save) {
    QMap<QString, QString> written;
    for (const db::OptionWrite& w : save.options)
        written.insert(w.name, w.value);
    return written;
}

} // namespace

TEST(OptionsRules, OpeningShowsStoredChoicesAndOffersValuesForEmptyOnes) {
    const OptionsForm empty = Loaded({});
    EXPECT_EQ(empty.taxSystem, std::nullopt);
    EXPECT_EQ(empty.operation, std::nullopt);
    EXPECT_EQ(empty.payType, std::nullopt);
    EXPECT_EQ(empty.timeZone, std::nullopt);
    // With nothing stored, the text fields are offered default values and the mode is off.
    EXPECT_EQ(empty.host, "https://cdn.crpt.ru");
    EXPECT_EQ(empty.url, "/api/v4/true-api");
    EXPECT_EQ(empty.timeout, "1500");
    EXPECT_EQ(empty.lmHost, "http://127.0.0.1:5995");
    EXPECT_FALSE(empty.apiCheck);

    const OptionsForm f = Loaded({{"TaxSystem", "16"},
                                  {"OperDefault", "3"},
                                  {"PayTypeDefault", "0"},
                                  {"TimeZone", "11"},
                                  {"USNWithNDS", "7"},
                                  {"WriteLog", "1"},
                                  {"APIHost", "https://cdn.example.ru"},
                                  {"APITimeout", "900"},
                                  {"Email", "  shop@example.ru "}});
    EXPECT_EQ(f.taxSystem, 16);
    EXPECT_EQ(f.operation, 3);
    // "0" parses to a real pay type, unlike the empty choice, which stays nullopt.
    EXPECT_EQ(f.payType, 0) << "cash is a choice, not the empty item";
    EXPECT_EQ(f.timeZone, 11);
    // "7" is stored for USNWithNDS and still reads as true.
    EXPECT_TRUE(f.usnWithNds) << "any number but 0";
    EXPECT_TRUE(f.writeLog);
    EXPECT_EQ(f.host, "https://cdn.example.ru");
    EXPECT_EQ(f.timeout, "900");
    // Surrounding spaces are trimmed from the stored e-mail.
    EXPECT_EQ(f.email, "shop@example.ru");

    // A value outside its list chooses nothing.
    const OptionsForm odd =
        Loaded({{"TaxSystem", "8"}, {"OperDefault", "5"}, {"PayTypeDefault", "x"}, {"TimeZone", "12"}});
    EXPECT_EQ(odd.taxSystem, std::nullopt);
    EXPECT_EQ(odd.operation, std::nullopt);
    EXPECT_EQ(odd.payType, std::nullopt);
    EXPECT_EQ(odd.timeZone, std::nullopt);

    // Only whole numbers from 1 to 99 are shown. 100, 0, a decimal comma and letters all show as
    // empty.
    struct Discount {
        const char* stored;
        const char* shown;
    } const discounts[] = {{"15", "15"}, {"1", "1"},  {"99", "99"}, {"100", ""},
                           {"0", ""},    {"5,5", ""}, {"abc", ""}};
    for (const Discount& d : discounts)
        EXPECT_EQ(Loaded({{"MaxDiscount", d.stored}}).maxDiscount, d.shown) << d.stored;
}

TEST(OptionsRules, TheBlockingBoxIsCheckedOnlyWithThePermissiveModeOn) {
    // BlockSaleByLimitTime "1" checks the box only when APICheck is also "1".
    EXPECT_TRUE(Loaded({{"APICheck", "1"}, {"BlockSaleByLimitTime", "1"}}).blockSale);
    EXPECT_FALSE(Loaded({{"APICheck", "0"}, {"BlockSaleByLimitTime", "1"}}).blockSale);

    using admin::PermissiveControls;
    using admin::PermissiveControlsFor;
    // The first argument is the mode and the second is the blocking box. With the mode off every
    // flag is false. With the mode on, the third flag follows the blocking box and the fourth is
    // its opposite.
    EXPECT_EQ(PermissiveControlsFor(false, false), (PermissiveControls{false, false, false, false}));
    EXPECT_EQ(PermissiveControlsFor(false, true), (PermissiveControls{false, false, false, false}))
        << "a check while the mode is off is undone";
    EXPECT_EQ(PermissiveControlsFor(true, false), (PermissiveControls{true, true, false, true}));
    EXPECT_EQ(PermissiveControlsFor(true, true), (PermissiveControls{true, true, true, false}))
        << "blocking the sale leaves nothing for the local module";
}

TEST(OptionsRules, ASaveIsRefusedWithTheFirstFaultFound) {
    // A case whose text is empty must be accepted. A text starting with '*' must only appear
    // inside the refusal. Any other text must match exactly. control names the widget the refusal
    // points at.
    struct Case {
        const char* what;
        std::function<void(OptionsForm&)> change;
        QString text; // empty: accepted
        const char* control;
    } const cases[] = {
        {"valid", [](OptionsForm&) {}, "", ""},
        {"no mark types", [](OptionsForm& f) { f.permissiveTypes.clear(); },
         "Не указаны типы маркировки, для которых    \r\nтребуется применять 'разрешительный режим'.    ",
         "lbChosenMarkTypeRRs"},
        {"no token", [](OptionsForm& f) { f.token = "  "; }, "Введите токен.    ", "edTokenAPI"},
        {"no host", [](OptionsForm& f) { f.host = ""; }, "Не указан хост.    ", "edHost"},
        {"no token, mode off",
         [](OptionsForm& f) {
             // With the mode off, a missing token and an empty type list no longer stop a save.
             f.apiCheck = false;
             f.token = "";
             f.permissiveTypes.clear();
         },
         "", ""},
        {"time-out 15a", [](OptionsForm& f) { f.timeout = "15a"; },
         "Некорректное значение в поле 'Тайм-аут'.     ", "edTimeout"},
        {"empty time-out", [](OptionsForm& f) { f.timeout = " "; },
         "Некорректное значение в поле 'Тайм-аут'.     ", "edTimeout"},
        {"time-out 0", [](OptionsForm& f) { f.timeout = "0"; },
         "Тайм-аут онлайн-проверки - от 1 до 30000 мс.     ", "edTimeout"},
        {"time-out 99999", [](OptionsForm& f) { f.timeout = "99999"; },
         "Тайм-аут онлайн-проверки - от 1 до 30000 мс.     ", "edTimeout"},
        {"no module host", [](OptionsForm& f) { f.lmHost = ""; }, "Не указан параметр 'Хост ЛМ ЧЗ'.     ",
         "edLMHost"},
        {"no module host, sale blocked",
         [](OptionsForm& f) {
             // Blocking the sale lets an empty module host pass even with the mode on.
             f.lmHost = "";
             f.blockSale = true;
         },
         "", ""},
        // With the mode off its fields are closed: nothing there can stop a save.
        {"no module host, mode off",
         [](OptionsForm& f) {
             f.lmHost = "";
             f.apiCheck = false;
             f.blockSale = true;
         },
         "", ""},
        {"time-out 15a, mode off",
         [](OptionsForm& f) {
             f.apiCheck = false;
             f.timeout = "15a";
         },
         "", ""},
        {"host without scheme", [](OptionsForm& f) { f.host = "cdn.crpt.ru"; }, "*https://", "edHost"},
        {"plain http host", [](OptionsForm& f) { f.host = "http://cdn.crpt.ru"; }, "*https://", "edHost"},
        {"plain http host, mode off",
         [](OptionsForm& f) {
             // Plain http is accepted when the mode is off. The next case shows it is also
             // accepted with the mode on for 127.0.0.1.
             f.apiCheck = false;
             f.host = "http://10.1.1.1";
         },
         "", ""},
        {"plain http on this machine", [](OptionsForm& f) { f.host = "http://127.0.0.1:8780"; }, "", ""},
        {"discount 100", [](OptionsForm& f) { f.maxDiscount = "100"; },
         "Максимально допустимый размер скидки - целое число от 1 до 99.     ", "meMaxDisc"},
        {"discount 5,5", [](OptionsForm& f) { f.maxDiscount = "5,5"; },
         "Максимально допустимый размер скидки - целое число от 1 до 99.     ", "meMaxDisc"},
        {"discount 99", [](OptionsForm& f) { f.maxDiscount = " 99 "; }, "", ""},
        {"port of 300 characters", [](OptionsForm& f) { f.port = QString(300, 'A'); }, "*длиннее 50 знаков",
         "ComboBox3"},
        {"port with a blank", [](OptionsForm& f) { f.port = "COM 3"; }, "Некорректное имя порта ККТ.     ",
         "ComboBox3"},
        {"e-mail beyond the code page", [](OptionsForm& f) { f.email = "shop@пример.рф ✓"; }, "*Наш e-mail",
         "edEmail"},
        {"a long token", [](OptionsForm& f) { f.token = QString(51, 'x'); }, "*Токен API", "edTokenAPI"},
    };
    for (const Case& c : cases) {
        // Each case starts from the valid form, so the single change is the only possible cause of
        // a refusal. The 50 passed below is the length limit named in the port refusal and
        // exceeded by the 51-character token.
        OptionsForm f = Valid();
        c.change(f);
        const auto refusal = admin::CheckOptionsForm(f, 50);
        if (c.text.isEmpty()) {
            // gtest evaluates the streamed message only when the check fails. Failure means a
            // refusal exists, so dereferencing it is reached only then.
            EXPECT_FALSE(refusal) << c.what << ": " << refusal->text.toStdString();
            continue;
        }
        ASSERT_TRUE(refusal) << c.what;
        if (c.text.startsWith('*'))
            EXPECT_TRUE(refusal->text.contains(c.text.mid(1)))
                << c.what << ": " << refusal->text.toStdString();
        else
            EXPECT_EQ(refusal->text, c.text) << c.what;
        EXPECT_STREQ(refusal->control, c.control) << c.what;
    }
}

TEST(OptionsRules, ASaveWritesEverySettingInItsOrderAndKeepsWhatAnEmptyFieldMustNotRemove) {
    OptionsForm f = Valid();
    // The empty tax item 0, a pay type of kNoPayType and time zone 0 are all written as "". A
    // missing operation is written as "1".
    f.taxSystem = 0; // the empty item
    f.operation = std::nullopt;
    f.payType = admin::kNoPayType;
    f.timeZone = 0;
    f.maxDiscount = " 15 ";
    f.email = "  ";
    f.port = " com5 ";
    f.baudRate = "115200";
    f.blockSale = true;
    // The four scale fields are protocol, port, baud rate and time-out. With no protocol and an
    // empty port, neither of those names appears in the written list.
    f.scale = {std::nullopt, "", "9600", "30"};
    const db::SettingsSave save = admin::SettingsToSave(f);
    QStringList names;
    for (const db::OptionWrite& w : save.options)
        names << w.name;
    EXPECT_EQ(names, (QStringList{"TaxSystem",   "USNWithNDS", "OperDefault", "PayTypeDefault",
                                  "MaxDiscount", "TimeZone",   "Port",        "BaudRate",
                                  "WriteLog",    "Email",      "APICheck",    "APIToken",
                                  "APIHost",     "APIURL",     "APITimeout",  "BlockSaleByLimitTime",
                                  "LMHost",      "LMLogin",    "LMPassword",  "ScaleBaudRate",
                                  "ScaleTimeout"}))
        << "no scale protocol chosen and no scale port typed: neither is written";
    const auto written = Written(save);
    EXPECT_EQ(written["TaxSystem"], "");
    EXPECT_EQ(written["OperDefault"], "1");
    EXPECT_EQ(written["PayTypeDefault"], "");
    EXPECT_EQ(written["TimeZone"], "");
    EXPECT_EQ(written["MaxDiscount"], "15");
    EXPECT_EQ(written["Email"], "") << "an empty e-mail removes the stored one";
    // The port is trimmed and its "com" name upper-cased, giving "COM5".
    EXPECT_EQ(written["Port"], "COM5");
    EXPECT_EQ(written["APICheck"], "1");
    EXPECT_EQ(written["BlockSaleByLimitTime"], "1");
    ASSERT_TRUE(save.permissiveTypes);
    ASSERT_TRUE(save.cardTypes);

    // A blank port is left out of the save entirely. With the mode off, APICheck is written empty,
    // BlockSaleByLimitTime "0" despite the checked box, and both type lists are left null.
    f.port = "  ";
    f.apiCheck = false;
    f.scale.protocol = 2;
    const db::SettingsSave off = admin::SettingsToSave(f);
    EXPECT_FALSE(Written(off).contains("Port")) << "an empty port keeps the stored port";
    EXPECT_EQ(Written(off)["APICheck"], "");
    EXPECT_EQ(Written(off)["BlockSaleByLimitTime"], "0");
    EXPECT_EQ(Written(off)["ScaleProtocol"], "2");
    EXPECT_FALSE(off.permissiveTypes) << "with the mode off the mark-type lists are not stored";
    EXPECT_FALSE(off.cardTypes);
}

TEST(OptionsRules, ThePortKeepsItsFormExceptAnOldComName) {
    // Only an old "comN" name is trimmed and upper-cased. "command" starts with "com" yet is kept
    // as it is, as are device paths.
    EXPECT_EQ(admin::StoredPortName(" com3 "), "COM3");
    EXPECT_EQ(admin::StoredPortName("ttyUSB0"), "ttyUSB0");
    EXPECT_EQ(admin::StoredPortName("/dev/ttyACM1"), "/dev/ttyACM1");
    EXPECT_EQ(admin::StoredPortName("command"), "command");
}

TEST(OptionsRules, AddingSelectsAnItemAlreadyChosenAndRemovingSelectsTheOneBefore) {
    std::vector<NamedCode> chosen;
    // AddChoice returns the index to select. A duplicate returns its existing index and is not
    // added again.
    EXPECT_EQ(admin::AddChoice(chosen, {"шт", 0}), 0);
    EXPECT_EQ(admin::AddChoice(chosen, {"кг", 11}), 1);
    EXPECT_EQ(admin::AddChoice(chosen, {"л", 41}), 2);
    EXPECT_EQ(admin::AddChoice(chosen, {"кг", 11}), 1) << "already there: only selected";
    EXPECT_EQ(chosen.size(), 3u);

    // Trace: from [шт, кг, л], removing index 2 selects 1. Removing index 0 leaves [кг] and
    // selects 0. An out-of-range index, or a removal that empties the list, returns -1.
    EXPECT_EQ(admin::RemoveChoice(chosen, 2), 1);
    EXPECT_EQ(admin::RemoveChoice(chosen, 0), 0) << "the first went: the new first";
    EXPECT_EQ(chosen, (std::vector<NamedCode>{{"кг", 11}}));
    EXPECT_EQ(admin::RemoveChoice(chosen, 5), -1);
    EXPECT_EQ(admin::RemoveChoice(chosen, 0), -1);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(admin::RemoveChoice(chosen, 0), -1);
}

TEST(OptionsRules, SourceListsOfferWhatThePagesName) {
    const auto permissive = admin::PermissiveTypeSource();
    // The lists have 20, 24 and 24 items. Code 34 carries a different name in the permissive list
    // than in the card list.
    ASSERT_EQ(permissive.size(), 20u);
    EXPECT_EQ(permissive.front().code, 4);
    EXPECT_EQ(permissive.back(), (NamedCode{"моторное масло", 34}));
    const auto card = admin::CardTypeSource();
    ASSERT_EQ(card.size(), 24u);
    EXPECT_EQ(card[20], (NamedCode{"моторные масла", 34}));
    const auto units = admin::UnitSource();
    ASSERT_EQ(units.size(), 24u);
    EXPECT_EQ(units.back(), (NamedCode{"иное", 255}));
}
