/*
 * Rules the country list and the good editor apply to country codes. They decide what each screen
 * accepts as a code, how a code is padded to three characters and shown with its name, which row
 * may not be deleted, and how the delete question reads.
 */
#include "admin/CountryRules.h"

#include "db/CodeTables.h"
#include "shared/DigitText.h"

#include <algorithm>
#include <array>

namespace orkal::admin {

namespace {

bool AllDigits(const QString& text) {
    return !text.isEmpty() && shared::OnlyDigits(text);
}

} // namespace

bool IsEditorCountryCode(const QString& code) {
    const QString trimmed = code.trimmed();
    // E.g. " 040 " passes; "40" and "04a" fail.
    return trimmed.size() == 3 && AllDigits(trimmed);
}

bool IsPickableCountryCode(const QString& code) {
    bool ok = false;
    // Looser than the editor: "40" and "0040" both give 40 and pass, while "0" and "abc" fail.
    const int number = code.trimmed().toInt(&ok);
    return ok && number != 0;
}

QString CountryCodeText(const QString& code) {
    return db::PadLeft(code.trimmed(), 3);
}

QString PickedCountryText(const QString& code, const QString& name) {
    return db::CountryDisplayText(CountryCodeText(code), name);
}

bool IsCountryDeletable(const QString& code) {
    return code.trimmed() != db::kDomesticCountryCode;
}

QString DeleteCountryQuestion(const QString& code, const QString& name) {
    static constexpr std::array kGrave{u"233", u"428", u"440", u"616", u"804", u"826", u"840"};
    const QString trimmed = code.trimmed();
    // Matched after trimming but before padding, so "40" does not match "040".
    const bool grave =
        std::any_of(kGrave.begin(), kGrave.end(), [&](const char16_t* c) { return trimmed == c; });
    // The name is framed by two pairs of apostrophes on each side.
    return QString(grave ? "Вы хотите удалить страну " : "Удалить из списка запись ") + " '' " + name +
           " '' ?     ";
}

} // namespace orkal::admin
