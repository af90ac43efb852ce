/*
 * Builds the current cashier that the sales screen uses. The source is either a USERS row or the
 * built-in service account. The post label's spacing depends on the SignInWay, and so does the
 * administrator test. As a result, the same row can give different text, and a different access
 * mode when the card is read on the unlocked screen. A taxpayer number is kept only when it is
 * exactly 12 digits.
 */
#include "admin/CashierIdentity.h"

#include "sale/UserRights.h"

namespace orkal::admin {

namespace {

constexpr const char* kDefaultPost = "Кассир";

QString PostLabel(const QString& storedPost, SignInWay way) {
    const QString trimmed = storedPost.trimmed();
    // Only a blank post is replaced by the default; any other post keeps its stored blanks, e.g.
    // "Продавец" by PasswordLogin gives "  Продавец : ".
    const QString post = trimmed.isEmpty() ? QString(kDefaultPost) : storedPost;
    switch (way) {
    case SignInWay::PasswordLogin:
    case SignInWay::CardOnLockedScreen:
        return "  " + post + " : ";
    case SignInWay::CardInLoginWindow:
        return post + ": ";
    case SignInWay::CashierChange:
        return post + " : ";
    case SignInWay::CardOnUnlockedScreen:
        return " " + post + ":";
    }
    // Reached only for a value outside the enumerators.
    return post;
}

bool IsAdministrator(const QString& rights, SignInWay way) {
    const QString r = rights.trimmed();
    // A card on the unlocked screen reads the rights more loosely than the other ways in.
    if (way == SignInWay::CardOnUnlockedScreen)
        return r.toUpper() == "АДМИН" || r == "1";
    return r == "админ";
}

} // namespace

QString CheckInn12(const QString& inn) {
    const QString trimmed = inn.trimmed();
    // An 11-character or 13-character text, or one with any non-digit, gives empty.
    if (trimmed.size() != 12)
        return {};
    for (QChar c : trimmed)
        if (c < '0' || c > '9')
            return {};
    return trimmed;
}

QString CleanCardCode(const QString& raw) {
    QString code = raw;
    code.remove('\r').remove('\n').remove(' ');
    return code;
}

sale::CurrentCashier CashierFromRecord(const db::UserRecord& record, SignInWay way) {
    sale::CurrentCashier cashier;
    cashier.id = record.id;
    cashier.name = record.fio.trimmed();
    cashier.inn = CheckInn12(record.inn);
    cashier.post = PostLabel(record.post, way);
    cashier.accessMode = IsAdministrator(record.rights, way) ? sale::kAdministrator : sale::kCashier;
    return cashier;
}

sale::CurrentCashier ServiceAccountCashier() {
    sale::CurrentCashier cashier;
    // The name begins with a blank; id and inn keep their defaults.
    cashier.name = QString(" ") + sale::kServiceAccountName;
    cashier.post = QString(sale::kServiceAccountName) + " : ";
    cashier.accessMode = sale::kServiceAccount;
    return cashier;
}

} // namespace orkal::admin
