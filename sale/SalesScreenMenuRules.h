#pragma once

#include "sale/SalesScreenState.h"

#include <QString>

namespace orkal::sale {

// What the menus of the sales screen offer when they open.

bool IsServiceAccount(const CurrentCashier& cashier);

// "База данных": the service account may only reach the cashier list, everybody else every item;
// nothing without a database.
struct DataBaseMenuItems {
    bool usersEnabled = false;      // "Пользователи"
    bool otherItemsEnabled = false; // every other item of the menu
    bool priceTagsEnabled = false;  // "Печать ценников"
    bool operator==(const DataBaseMenuItems&) const = default;
};
DataBaseMenuItems DataBaseMenuRule(const CurrentCashier& cashier, bool databaseConnected);

// "Сервис"
struct ServiceMenuItems {
    bool optionsEnabled = false;   // "Настройки"
    bool priceTagsEnabled = false; // "Печать ценников"
    bool operator==(const ServiceMenuItems&) const = default;
};
ServiceMenuItems ServiceMenuRule(const CurrentCashier& cashier, bool databaseConnected);

// The grid's popup menu on a position row.
struct GridMenuItems {
    bool renameEnabled = false; // "Изменить наименование": a free-price position only
    bool priceVisible = true;   // "Изменить цену"
    bool positionDiscountVisible = false; // "Скидка на позицию"
    bool receiptDiscountVisible = false;  // "Скидка на чек"
    bool operator==(const GridMenuItems&) const = default;
};
GridMenuItems GridMenuRule(int operationType, const QString& receiptDiscountKind, int markType,
                           bool freePriceRow);

} // namespace orkal::sale
