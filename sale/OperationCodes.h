#pragma once

#include <QString>

namespace orkal::sale {

// Operation types of a receipt, 1-based as the register numbers them.
enum OperationType { kIncome = 1, kIncomeReturn = 2, kExpense = 3, kExpenseReturn = 4 };
QString OperationTypeName(int type); // "Приход", ...; empty outside 1..4
// The option "OperDefault" read as the start rule wants it: anything outside 1..4 is 1.
int OperationTypeFromOption(const QString& value);

// Payment-method sign: 1 prepayment 100 %, 2 partial prepayment, 3 advance, 4 full payment.
enum PaymentMethodSign { kPrepaymentFull = 1, kPrepaymentPart = 2, kAdvance = 3, kFullPayment = 4 };

// Taxation system codes; 8 has a name but is never accepted from the settings.
QString TaxSystemName(int code, bool usnWithVat);
// The option "TaxSystem" as the start rule reads it: 1, 2, 4, 16, 32 or else 0 (none).
int TaxSystemFromOption(const QString& value);
// The code when the settings may hold it (1, 2, 4, 16, 32), else 0 (none).
int AcceptedTaxSystem(int code);
inline const char* kTaxSystemNone = "не указана";

} // namespace orkal::sale
