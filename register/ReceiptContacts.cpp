/*
 * Validates the buyer and contact dialogs' input. Each check returns Clear for empty input,
 * Refused with the dialog's message, or Set with the normalised value.
 */
#include "register/ReceiptContacts.h"

#include "shared/DigitText.h"

namespace orkal::kkt {

BuyerCheck CheckBuyer(const QString& name, const QString& inn) {
    BuyerCheck result;
    result.name = name.trimmed();
    result.inn = inn.trimmed();
    if (result.name.isEmpty())
        return result; // Clear
    result.outcome = BuyerCheck::Outcome::Refused;
    // A 9-character INN gives the length message, while a 10-character one containing a letter
    // gives kBadInn.
    if (result.inn.size() != 0 && result.inn.size() != 10 && result.inn.size() != 12)
        result.error = kBadInnLength;
    else if (!shared::OnlyDigits(result.inn))
        result.error = kBadInn;
    else
        result.outcome = BuyerCheck::Outcome::Set;
    return result;
}

ContactCheck CheckEmail(const QString& text) {
    ContactCheck result;
    QString address = text;
    address.remove(u' ');
    if (address.isEmpty())
        return result; // Clear
    // indexOf <= 0 refuses both a missing '@' and an '@' in first place. Nothing after the '@' is
    // checked.
    if (address.indexOf(u'@') <= 0) {
        result.outcome = ContactCheck::Outcome::Refused;
        result.error = kBadEmail;
        return result;
    }
    result.outcome = ContactCheck::Outcome::Set;
    result.contact = address;
    result.kind = ContactKind::Email;
    return result;
}

ContactCheck CheckPhone(const QString& text) {
    ContactCheck result;
    QString digits = text.trimmed();
    if (digits.isEmpty())
        return result; // Clear
    // For example, " 912-345 67 89" becomes "9123456789", which is stored as "+79123456789" with
    // unusualPhone false.
    digits.remove(u' ').remove(u'-');
    // Input made only of dashes and inner blanks is empty at this point, so it is refused rather
    // than cleared.
    if (digits.isEmpty() || !shared::OnlyDigits(digits)) {
        result.outcome = ContactCheck::Outcome::Refused;
        result.error = kBadPhone;
        return result;
    }
    result.outcome = ContactCheck::Outcome::Set;
    result.contact = "+7" + digits;
    result.kind = ContactKind::Phone;
    result.unusualPhone = digits.size() != 10;
    return result;
}

} // namespace orkal::kkt
