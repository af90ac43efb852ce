/*
 * Computes what the database, service and grid popup menus offer from the cashier, the database
 * connection and the current row.
 */
#include "sale/SalesScreenMenuRules.h"

#include "sale/OperationCodes.h"

namespace orkal::sale {
namespace {
constexpr int kTobacco = 4;
}

bool IsServiceAccount(const CurrentCashier& cashier) {
    // Either the service access mode or the service account name, after trimming, is enough to
    // mark a service account.
    return cashier.accessMode == kServiceAccount ||
           cashier.name.trimmed() == QLatin1String(kServiceAccountName);
}

DataBaseMenuItems DataBaseMenuRule(const CurrentCashier& cashier, bool databaseConnected) {
    if (IsServiceAccount(cashier))
        return {databaseConnected, false, false};
    return {databaseConnected, databaseConnected, databaseConnected};
}

ServiceMenuItems ServiceMenuRule(const CurrentCashier& cashier, bool databaseConnected) {
    // Only administrator mode outside the service account opens the settings; price tags also need
    // the database.
    const bool admin = cashier.IsAdmin() && !IsServiceAccount(cashier);
    return {admin, admin && databaseConnected};
}

GridMenuItems GridMenuRule(int operationType, const QString& receiptDiscountKind, int markType,
                           bool freePriceRow) {
    GridMenuItems items;
    items.renameEnabled = freePriceRow;
    items.priceVisible = markType != kTobacco;
    // For any operation type but income, both discount items stay hidden. Example: income, kind "N
    // " and mark type kTobacco give the receipt discount only, with price and position discount
    // hidden.
    if (operationType == kIncome) {
        items.receiptDiscountVisible = true;
        const QString kind = receiptDiscountKind.trimmed();
        items.positionDiscountVisible =
            (kind.isEmpty() || kind == QLatin1String("N")) && markType != kTobacco;
    }
    return items;
}

} // namespace orkal::sale
