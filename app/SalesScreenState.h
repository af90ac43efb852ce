#pragma once

#include <QString>
#include <bitset>

namespace orkal::app {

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
inline const char* kTaxSystemNone = "не указана";

// Options of the permissive mode for marked goods, read at first show.
struct TAPIOptions {
    bool enabled = false;
    QString token, host, url;
    int timeoutMs = 0;
    bool blockSaleByLimitTime = false;
    QString lmHost, lmLogin, lmPassword;
};

// The cashier whose name the sales screen shows.
struct CurrentCashier {
    int id = 0;
    QString name = "  неизвестный  ";
    QString post = "  Кассир : ";
    QString inn;
    bool isAdmin = false;
};

// Rights modes of the sales screen.
enum UserRightsMode { kServiceAccount = 1, kCashier = 2, kAdministrator = 3 };
inline constexpr const char* kServiceAccountName = "ZEPTO";

// The register is connected at start only for a serial port ("COM…", any letter case) while
// the driver service runs.
bool WantsRegisterAutoConnect(const QString& portOption, bool driverServiceRunning);

using MarkTypeSet = std::bitset<256>;

} // namespace orkal::app
