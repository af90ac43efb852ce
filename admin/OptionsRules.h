#pragma once

#include "db/SettingsStore.h"
#include "scales/ScaleLink.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace orkal::admin {

// The settings dialog's rules without its widgets: what it shows first, what it refuses, what it
// writes and how its lists and boxes behave.

inline constexpr const char* kOptionsCaption = "Настройки";

// An item of a choice box: its caption and the number stored for it.
struct OptionChoice {
    const char* caption;
    int number;
};
inline constexpr int kNoPayType = -1; // the empty item of the payment kinds

std::span<const OptionChoice> TaxSystemChoices(); // the five systems and the empty item 0
std::span<const OptionChoice> PayTypeChoices();   // the empty item, cash 0, cashless 1, prepayment 2
std::span<const OptionChoice> TimeZoneChoices(); // " 1 (МСК-1) " .. " 11 (МСК+9) ", " не указана" 0

// The source lists on the left of the three pairs of list boxes.
std::vector<db::NamedCode> PermissiveTypeSource(); // the types that may be checked in permissive mode
std::vector<db::NamedCode> CardTypeSource();       // the types the goods card may offer
std::vector<db::NamedCode> UnitSource();           // every unit of the fiscal format, 255 as "иное"

// Everything the dialog edits, as typed.
struct OptionsForm {
    // The chosen item's number; the operation is 1..4 as the sales screen names them.
    std::optional<int> taxSystem, operation, payType, timeZone;
    bool usnWithNds = false;
    QString maxDiscount, email;

    bool apiCheck = false;
    QString token, host, url, timeout;
    bool blockSale = false;
    QString lmHost, lmLogin, lmPassword;

    QString port, baudRate;
    bool writeLog = false;
    scales::ScaleSettings scale;

    std::vector<db::NamedCode> permissiveTypes, cardTypes, units;
};

// The form as the dialog opens it: every setting from the store (getOption gives the stored value,
// empty when none; an empty host, path or time-out shows the value offered for it), the lists, and
// the scale's values (those in use while it is connected).
OptionsForm LoadOptionsForm(const std::function<QString(const char* name)>& getOption,
                            const db::SettingsLists& lists, const scales::ScaleSettings& scale);

// A refusal of the save: its text, shown as a warning, and the control to go back to.
struct OptionsRefusal {
    QString text;
    const char* control; // objectName
};

// The checks of a save in their order; nothing when the form may be saved. valueWidth: how many
// characters a stored setting holds.
std::optional<OptionsRefusal> CheckOptionsForm(const OptionsForm& form, int valueWidth);

// What a save writes, in its order (an empty value removes the setting), and both mark-type lists
// only while the permissive mode is on.
db::SettingsSave SettingsToSave(const OptionsForm& form);

// The message of a failed save step.
QString SaveFailureText(db::SettingsSaveStep step);

// The permissive-mode controls: the online fields with their check button, the blocking box and
// the offline group.
struct PermissiveControls {
    bool onlineEnabled = false;
    bool blockEnabled = false;
    bool blockChecked = false;
    bool offlineEnabled = false;
    bool operator==(const PermissiveControls&) const = default;
};
// With the mode off the blocking box cannot stay checked; with it on, a checked box disables the
// offline check.
PermissiveControls PermissiveControlsFor(bool apiCheck, bool blockChecked);

// "Add": an item already chosen (same number) is only selected, any other is appended. Returns
// the index to select.
int AddChoice(std::vector<db::NamedCode>& chosen, const db::NamedCode& item);
// "Remove": drops the item and returns the index to select: the one before it, the first when the
// first went, -1 when the list is empty or the index is not in it.
int RemoveChoice(std::vector<db::NamedCode>& chosen, int index);

// The register's port as stored: trimmed; an old "com3" becomes "COM3", a Linux name or device
// path keeps its letters.
QString StoredPortName(const QString& typed);

} // namespace orkal::admin
