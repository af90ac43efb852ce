#pragma once

#include <cstdint>
#include <string>

namespace orkal::driversim {

// Reference values of the fiscal data format: codes, their printed names, VAT arithmetic.

const char* CheckTypeName(int checkType); // 0..3: ПРИХОД, ВОЗВРАТ ПРИХОДА, …
const char* TaxSystemName(int taxSystem); // 0 ОСН, 1 УСН ДОХОД, …
int TaxSystemTag(int taxSystem);          // tag 1055 bit of a taxSystem code
const char* UnitName(int code);           // measure codes 0, 10, 11, … → шт, г, кг, …
const char* PaymentFormName(int code);    // 1..7
const char* ProductTypeName(int code);    // 1..27, 30..33
const char* VatName(int taxCode);         // 1..12
bool IsValidMeasureUnit(std::int64_t code);
bool IsValidProductType(std::int64_t code);

// VAT included in a sum, by VAT rate code 1..12, half up; 0 for 0 % and "no VAT".
std::int64_t VatAmount(std::int64_t sum, int taxCode);

// Tag 2106 to the sign printed beside a marked line: [М+] checked and good, [М-] a check failed,
// [М] not checked.
std::string MarkSign(int mcCheckResultRaw);

} // namespace orkal::driversim
