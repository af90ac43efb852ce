#pragma once

#include "sale/ReceiptModel.h"
#include "sale/SalesScreenState.h"

#include <QString>
#include <array>

namespace orkal::sale {

// Operation type, payment-method sign and taxation system as the cashier switches them, and the
// questions before a position or the whole receipt goes.

inline constexpr const char* kMarkedGoodsRefusal =
    " В чеке есть маркированный товар.     \r\n Изменение признака расчета невозможно.     ";
inline constexpr const char* kBackToFullPaymentRefusal =
    " Чек не пустой.     \r\n Переключение на признак ''ПОЛНЫЙ РАСЧЕТ'' невозможно.     ";
inline constexpr const char* kFullPaymentRefusal =
    " Чек не пустой.      \r\n Установка признака ''ПОЛНЫЙ РАСЧЕТ'' невозможна.     ";
inline constexpr const char* kAnnulQuestion = "Вы действительно желаете аннулировать весь чек?";
inline constexpr const char* kFreePricePositionName = "позиция по свободной цене";

// Whether some position of the receipt is a marked good.
bool HasMarkedPosition(const ReceiptModel& receipt);

// Switches the operation type of the open receipt: refused with an error while a marked good is
// in it and the type really changes. A sale recalculates with its discounts; any other type
// drops every discount and takes both discount commands away. False when refused.
bool ChangeOperationType(ReceiptModel& receipt, SalesScreenState& state, int type);

// A click on an item of "Признак способа расчета": the item's sign and its check mark after
// the click toggled it. Returns the mark the item must show; the sign goes into the state.
bool PaymentMethodSignClicked(ReceiptModel& receipt, SalesScreenState& state, int itemSign, bool checkedNow);

// The taxation systems the menu and the popup offer, in their order. The popup's "ЕНВД" is there
// but never shown.
struct TaxSystemItem {
    const char* objectName;
    const char* caption;
    int code;
    bool visible = true;
};
extern const std::array<TaxSystemItem, 5> kTaxSystemMenuItems;
extern const std::array<TaxSystemItem, 6> kTaxSystemPopupItems;

// Until the next printed receipt; nothing goes to the settings.
void ChooseTaxSystem(SalesScreenState& state, int code);

// The question before the position in this grid row goes.
QString RemovalQuestion(const ReceiptModel& receipt, int row);

// Walks to the first position, emptying the free rows before it. False when there is none: there
// is nothing to annul.
bool PrepareAnnul(ReceiptModel& receipt);

} // namespace orkal::sale
