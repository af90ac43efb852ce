#pragma once

#include "db/UserStore.h"
#include "sale/SalesScreenState.h"

#include <QString>

namespace orkal::admin {

// A cashier's taxpayer number as receipts carry it: the trimmed text when it is exactly 12
// digits, otherwise empty.
QString CheckInn12(const QString& inn);

// A scanned card code without the carriage returns, line feeds and blanks a scanner adds.
QString CleanCardCode(const QString& raw);

// Each way in writes the post label its own way; the screens keep those forms.
enum class SignInWay {
    PasswordLogin,        // "  Продавец : "
    CardInLoginWindow,    // "Продавец: "
    CashierChange,        // "Продавец : "
    CardOnLockedScreen,   // "  Продавец : "
    CardOnUnlockedScreen, // " Продавец:"
};

// The current cashier made from a USERS row, with the access mode its rights give on that way in.
sale::CurrentCashier CashierFromRecord(const db::UserRecord& record, SignInWay way);

// The built-in service account.
sale::CurrentCashier ServiceAccountCashier();

} // namespace orkal::admin
