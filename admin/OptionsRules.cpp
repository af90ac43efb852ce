/*
 * Holds the settings dialog's rules apart from its widgets. LoadOptionsForm turns stored values
 * into an OptionsForm. CheckOptionsForm refuses a save with a text and the objectName of the
 * control to return to. SettingsToSave turns the form into the ordered writes, and
 * CheckOptionsForm itself runs SettingsToSave to measure every value it would store.
 * SaveFailureText gives the message for a failed store step. The remaining helpers drive the
 * mark-type and unit list boxes, the permissive-mode controls and the stored port name.
 */
#include "admin/OptionsRules.h"

#include "db/CodeTables.h"
#include "db/OptionNames.h"
#include "db/StoredText.h"
#include "marking/MarkTypes.h"
#include "net/ApiHostRule.h"
#include "platform/SerialPorts.h"
#include "sale/OperationCodes.h"

#include <QRegularExpression>

namespace orkal::admin {

namespace option = db::option;
using db::NamedCode;
using db::SettingsSaveStep;

namespace {

// The empty item is number 0, which SettingsToSave writes as an empty value.
const OptionChoice kTaxSystems[] = {
    {"УСН(доход)", 2}, {"УСН(доход-расход)", 4}, {"Патент", 32}, {"ОСН(общая)", 1}, {"ЕСХН", 16}, {"", 0},
};
// The empty item uses kNoPayType, -1, because 0 already means cash.
const OptionChoice kPayTypes[] = {
    {"", kNoPayType}, {"наличными", 0}, {"безналичными", 1}, {"предоплатой", 2}};
const OptionChoice kTimeZones[] = {
    {" 1 (МСК-1) ", 1}, {" 2 (МСК) ", 2},     {" 3 (МСК+1) ", 3},   {" 4 (МСК+2) ", 4},
    {" 5 (МСК+3) ", 5}, {" 6 (МСК+4) ", 6},   {" 7 (МСК+5) ", 7},   {" 8 (МСК+6) ", 8},
    {" 9 (МСК+7) ", 9}, {" 10 (МСК+8) ", 10}, {" 11 (МСК+9) ", 11}, {" не указана", 0},
};

constexpr const char* kNoTypes =
    "Не указаны типы маркировки, для которых    \r\nтребуется применять 'разрешительный режим'.    ";
constexpr const char* kNoToken = "Введите токен.    ";
constexpr const char* kNoHost = "Не указан хост.    ";
constexpr const char* kBadTimeout = "Некорректное значение в поле 'Тайм-аут'.     ";
constexpr const char* kNoLmHost = "Не указан параметр 'Хост ЛМ ЧЗ'.     ";
constexpr const char* kBadDiscount = "Максимально допустимый размер скидки - целое число от 1 до 99.     ";
constexpr const char* kBadPort = "Некорректное имя порта ККТ.     ";

// A budget beyond half a minute holds the cashier at the till for nothing: the shop's own network
// answers in far less.
constexpr int kMaxApiTimeoutMs = 30000;

// Returns none for an empty text, a non-number or a number not in the table. For example, stored
// "16" gives 16 for the tax systems, while "5" gives none.
template <class Choices> std::optional<int> ChosenNumber(const Choices& choices, const QString& stored) {
    bool ok = false;
    const int number = stored.trimmed().toInt(&ok);
    if (!ok || stored.trimmed().isEmpty())
        return std::nullopt;
    for (const OptionChoice& c : choices)
        if (c.number == number)
            return number;
    return std::nullopt;
}

// The name is a string_view, so it is converted with its explicit length rather than read up to a
// terminating zero.
std::vector<NamedCode> FromMarkTypes(std::span<const marking::MarkTypeChoice> choices) {
    std::vector<NamedCode> list;
    for (const marking::MarkTypeChoice& c : choices)
        list.push_back({QString::fromUtf8(c.name.data(), qsizetype(c.name.size())), c.code});
    return list;
}

// An empty stored value shows the value that db::OptionOfferedValue gives for that setting.
QString OrOffered(const QString& stored, const char* name) {
    return stored.isEmpty() ? db::OptionOfferedValue(name) : stored;
}

// The captions of the fields a setting comes from, for the too-long message.
struct FieldOfSetting {
    const char* option;
    const char* caption;
    const char* control;
};
// Maps a setting's name to its field caption and its control's objectName. Any setting not listed
// here is reported under its raw name and with no control.
const FieldOfSetting kFields[] = {
    {option::kMaxDiscount, "Максимально допустимый размер скидки", "meMaxDisc"},
    {option::kEmail, "Наш e-mail", "edEmail"},
    {option::kPort, "Порт ККТ", "ComboBox3"},
    {option::kAPIToken, "Токен API", "edTokenAPI"},
    {option::kAPIHost, "Хост ЧЗ", "edHost"},
    {option::kAPIURL, "URL API", "edURLAPI"},
    {option::kLMHost, "Хост ЛМ ЧЗ", "edLMHost"},
    {option::kLMLogin, "Логин", "edLMLogin"},
    {option::kLMPassword, "Пароль", "edLMPassword"},
    {option::kScalePort, "Порт весов", "cmbScalePort"},
};

// Returns nullptr when the setting has no entry.
const FieldOfSetting* FieldOf(const QString& option) {
    for (const FieldOfSetting& field : kFields)
        if (option == QLatin1String(field.option))
            return &field;
    return nullptr;
}

} // namespace

std::span<const OptionChoice> TaxSystemChoices() {
    return kTaxSystems;
}
std::span<const OptionChoice> PayTypeChoices() {
    return kPayTypes;
}
std::span<const OptionChoice> TimeZoneChoices() {
    return kTimeZones;
}

std::vector<NamedCode> PermissiveTypeSource() {
    return FromMarkTypes(marking::MarkTypeListBox());
}
std::vector<NamedCode> CardTypeSource() {
    return FromMarkTypes(marking::MarkTypeList());
}
std::vector<NamedCode> UnitSource() {
    std::vector<NamedCode> list;
    for (const db::Unit& unit : db::Units())
        list.push_back({db::UnitListText(unit.number), unit.number});
    return list;
}

// Every value read is trimmed first. A value that fails its own rule loads as no choice or as an
// empty text, rather than being refused.
OptionsForm LoadOptionsForm(const std::function<QString(const char* name)>& getOption,
                            const db::SettingsLists& lists, const scales::ScaleSettings& scale) {
    auto get = [&](const char* name) { return getOption(name).trimmed(); };
    OptionsForm f;
    f.taxSystem = ChosenNumber(kTaxSystems, get(option::kTaxSystem));
    bool ok = false;
    // The operation is accepted only when sale::OperationTypeName gives it a name.
    const int operation = get(option::kOperDefault).toInt(&ok);
    f.operation =
        ok && !sale::OperationTypeName(operation).isEmpty() ? std::optional<int>(operation) : std::nullopt;
    f.payType = ChosenNumber(kPayTypes, get(option::kPayTypeDefault));
    f.timeZone = ChosenNumber(kTimeZones, get(option::kTimeZone));
    // Any non-zero number turns the USN-with-VAT flag on. The log flag, by contrast, needs exactly
    // "1".
    f.usnWithNds = get(option::kUSNWithNDS).toInt() != 0;
    f.writeLog = get(option::kWriteLog) == "1";
    // A discount outside 1..99, or not a number, opens as an empty field.
    const int discount = get(option::kMaxDiscount).toInt(&ok);
    f.maxDiscount = ok && discount >= 1 && discount <= 99 ? QString::number(discount) : QString();
    f.email = get(option::kEmail);
    f.token = get(option::kAPIToken);
    f.lmLogin = get(option::kLMLogin);
    f.lmPassword = get(option::kLMPassword);
    f.host = OrOffered(get(option::kAPIHost), option::kAPIHost);
    f.url = OrOffered(get(option::kAPIURL), option::kAPIURL);
    f.timeout = OrOffered(get(option::kAPITimeout), option::kAPITimeout);
    f.lmHost = OrOffered(get(option::kLMHost), option::kLMHost);
    f.apiCheck = get(option::kAPICheck) == "1";
    // This goes through PermissiveControlsFor, so a stored blocking flag is dropped while the
    // permissive mode is off.
    const PermissiveControls controls =
        PermissiveControlsFor(f.apiCheck, get(option::kBlockSaleByLimitTime) == "1");
    f.blockSale = controls.blockChecked;
    f.port = get(option::kPort);
    f.baudRate = get(option::kBaudRate);
    // The scale values come from the caller, not from the store.
    f.scale = scale;
    f.permissiveTypes = lists.permissiveTypes;
    f.cardTypes = lists.cardTypes;
    f.units = lists.units;
    return f;
}

// The checks run in a fixed order and the first failure is returned. Without the permissive mode,
// only the discount, the port and the stored widths are checked.
std::optional<OptionsRefusal> CheckOptionsForm(const OptionsForm& f, int valueWidth) {
    bool ok = false;
    // The mode's own fields are checked while they can be edited, that is while the mode is on:
    // a refusal must point at a field the administrator can put right.
    if (f.apiCheck) {
        if (f.permissiveTypes.empty())
            return OptionsRefusal{kNoTypes, "lbChosenMarkTypeRRs"};
        if (f.token.trimmed().isEmpty())
            return OptionsRefusal{kNoToken, "edTokenAPI"};
        if (f.host.trimmed().isEmpty())
            return OptionsRefusal{kNoHost, "edHost"};
        // A text like "abc" gets kBadTimeout, while "0" or "45000" gets the range message naming
        // 30000.
        const int timeout = f.timeout.trimmed().toInt(&ok);
        if (!ok)
            return OptionsRefusal{kBadTimeout, "edTimeout"};
        if (timeout < 1 || timeout > kMaxApiTimeoutMs)
            return OptionsRefusal{
                QString("Тайм-аут онлайн-проверки - от 1 до %1 мс.     ").arg(kMaxApiTimeoutMs), "edTimeout"};
        // The LM host is required only when sale blocking is off, which is when
        // PermissiveControlsFor enables the offline group.
        if (!f.blockSale && f.lmHost.trimmed().isEmpty())
            return OptionsRefusal{kNoLmHost, "edLMHost"};
        // The token goes only where nobody on the way can read it.
        const QString refusal = net::ApiHostRefusal(f.host);
        if (!refusal.isEmpty())
            return OptionsRefusal{"Хост ЧЗ: " + refusal, "edHost"};
    }
    const QString discount = f.maxDiscount.trimmed();
    if (!discount.isEmpty()) {
        const int percent = discount.toInt(&ok);
        // A leading '+' is refused even when the number after it is in range.
        if (!ok || percent < 1 || percent > 99 || discount.startsWith('+'))
            return OptionsRefusal{kBadDiscount, "meMaxDisc"};
    }
    if (!platform::IsPortNameText(f.port.trimmed()))
        return OptionsRefusal{kBadPort, "ComboBox3"};
    // Every value must fit the store, by the rule all of the program's stored texts keep.
    for (const db::OptionWrite& w : SettingsToSave(f).options) {
        const FieldOfSetting* field = FieldOf(w.name);
        const QString problem =
            db::StoredTextProblem(field ? QString::fromUtf8(field->caption) : w.name, w.value, valueWidth);
        if (!problem.isEmpty())
            return OptionsRefusal{problem, field ? field->control : ""};
    }
    return std::nullopt;
}

// The order of the put calls is the order of the writes.
db::SettingsSave SettingsToSave(const OptionsForm& f) {
    db::SettingsSave save;
    auto put = [&save](const char* name, const QString& value) { save.options.push_back({name, value}); };
    auto flag = [](bool on) { return QString(on ? "1" : "0"); };
    // A chosen item's number; the empty items stand for none.
    const auto number = [](std::optional<int> chosen, int none) {
        return chosen && *chosen != none ? QString::number(*chosen) : QString();
    };
    put(option::kTaxSystem, number(f.taxSystem, 0));
    put(option::kUSNWithNDS, flag(f.usnWithNds));
    // With no operation chosen, 1 is stored.
    put(option::kOperDefault, QString::number(f.operation.value_or(1)));
    put(option::kPayTypeDefault, number(f.payType, kNoPayType));
    put(option::kMaxDiscount, f.maxDiscount.trimmed());
    put(option::kTimeZone, number(f.timeZone, 0));
    // An empty port field keeps the register's stored port.
    if (!f.port.trimmed().isEmpty())
        put(option::kPort, StoredPortName(f.port));
    put(option::kBaudRate, f.baudRate.trimmed());
    put(option::kWriteLog, flag(f.writeLog));
    put(option::kEmail, f.email.trimmed());
    // The permissive flag is stored as "1" or as empty, which removes it, unlike the "0" written
    // by flag.
    put(option::kAPICheck, f.apiCheck ? "1" : "");
    put(option::kAPIToken, f.token.trimmed());
    put(option::kAPIHost, f.host.trimmed());
    put(option::kAPIURL, f.url.trimmed());
    put(option::kAPITimeout, f.timeout.trimmed());
    // Blocking is stored as on only while the permissive mode is on as well.
    put(option::kBlockSaleByLimitTime, flag(f.blockSale && f.apiCheck));
    put(option::kLMHost, f.lmHost.trimmed());
    put(option::kLMLogin, f.lmLogin.trimmed());
    put(option::kLMPassword, f.lmPassword.trimmed());
    // The scale's protocol, and its port, baud rate and time-out further down, are put only when
    // set or non-empty. An unset or empty one is not written and is not removed either.
    if (f.scale.protocol)
        put(option::kScaleProtocol, QString::number(*f.scale.protocol));
    const std::pair<const char*, QString> scaleValues[] = {
        {option::kScalePort, f.scale.port.trimmed()},
        {option::kScaleBaudRate, f.scale.baudRate.trimmed()},
        {option::kScaleTimeout, f.scale.timeout.trimmed()}};
    for (const auto& [name, value] : scaleValues)
        if (!value.isEmpty())
            put(name, value);
    // With the mode off, both mark-type lists stay as db::SettingsSave leaves them by default. The
    // units are always passed on.
    if (f.apiCheck) {
        save.permissiveTypes = f.permissiveTypes;
        save.cardTypes = f.cardTypes;
    }
    save.units = f.units;
    return save;
}

// Several steps share one text. None, and any value outside the cases, give an empty text.
QString SaveFailureText(SettingsSaveStep step) {
    switch (step) {
    case SettingsSaveStep::None:
        return {};
    case SettingsSaveStep::CreatePermissiveTable:
    case SettingsSaveStep::Options:
    case SettingsSaveStep::Commit:
        return "При сохранении настроек произошла ошибка.    \r\nПовторите попытку.    ";
    case SettingsSaveStep::ClearPermissiveTypes:
        return "Ошибка при сохранении настроек";
    case SettingsSaveStep::WritePermissiveTypes:
    case SettingsSaveStep::WriteCardTypes:
        return "При сохранении настроек произошла ошибка.    \r\nПерезапустите программу и повторите "
               "попытку.    ";
    case SettingsSaveStep::ClearCardTypes:
        return "При сохранении настроек произошла ошибка.   \r\nПерезапустите программу и повторите попытку. "
               "  ";
    case SettingsSaveStep::ClearUnits:
        return " При сохранении данных 'единицы измерения' произошла ошибка.     \r\n\r\n Перезапустите "
               "программу "
               "и повторите попытку.     ";
    case SettingsSaveStep::WriteUnits:
        return " При записи данных 'единицы измерения' произошла ошибка.     \r\n\r\n Перезапустите "
               "программу и "
               "повторите попытку.     ";
    }
    return {};
}

// With the mode off, every control is disabled and unchecked. With it on, the offline group is
// enabled only while blocking is unchecked.
PermissiveControls PermissiveControlsFor(bool apiCheck, bool blockChecked) {
    if (!apiCheck)
        return {};
    return {true, true, blockChecked, !blockChecked};
}

// Items match by code, not by name. For example, with chosen codes [2, 5], adding 5 returns 1 and
// changes nothing, while adding 7 appends it and returns 2.
int AddChoice(std::vector<NamedCode>& chosen, const NamedCode& item) {
    for (std::size_t i = 0; i < chosen.size(); ++i)
        if (chosen[i].code == item.code)
            return int(i);
    chosen.push_back(item);
    return int(chosen.size()) - 1;
}

// For example, in [a, b, c], removing index 2 returns 1 and removing index 0 returns 0, the new
// first item. Removing the only item returns -1.
int RemoveChoice(std::vector<NamedCode>& chosen, int index) {
    if (index < 0 || index >= int(chosen.size()))
        return -1;
    chosen.erase(chosen.begin() + index);
    if (chosen.empty())
        return -1;
    return std::max(0, index - 1);
}

// "com3" becomes "COM3". "/dev/ttyS0" and "com" with no digits stay as typed. The pattern is
// static, so it is built once.
QString StoredPortName(const QString& typed) {
    const QString port = typed.trimmed();
    static const QRegularExpression comPort(QStringLiteral("^com\\d+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return comPort.match(port).hasMatch() ? port.toUpper() : port;
}

} // namespace orkal::admin
