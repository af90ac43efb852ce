/*
 * Maps the register's operation type and taxation system codes to display names and reads the
 * matching option texts. A text that is not a number, or not an accepted code, falls back to type
 * 1 or tax code 0.
 */
#include "sale/OperationCodes.h"

namespace orkal::sale {

QString OperationTypeName(int type) {
    static const char* const kNames[] = {"Приход", "Возврат прихода", "Расход", "Возврат расхода"};
    // Types 1..4 index the table from zero, so 3 gives "Расход".
    return type >= 1 && type <= 4 ? QString(kNames[type - 1]) : QString();
}

int OperationTypeFromOption(const QString& value) {
    bool ok = false;
    const int type = value.trimmed().toInt(&ok);
    return ok && type >= 1 && type <= 4 ? type : kIncome;
}

QString TaxSystemName(int code, bool usnWithVat) {
    struct Row {
        int code;
        const char* plain;
        const char* withVat;
    };
    static const Row kRows[] = {{1, "ОСН (общая)", "ОСН (общая)"},
                                {2, "УСН (доход)", "УСН (доход) с НДС"},
                                {4, "УСН (доход-расход)", "УСН (доход-расход) с НДС"},
                                {8, "ЕНВД", "Unknown"},
                                {16, "ЕСХН", "ЕСХН"},
                                {32, "Патент", "Патент"}};
    for (const auto& r : kRows)
        if (r.code == code)
            return usnWithVat ? r.withVat : r.plain;
    return kTaxSystemNone;
}

int TaxSystemFromOption(const QString& value) {
    bool ok = false;
    const int code = value.trimmed().toInt(&ok);
    // A text that is not a number reads as 0; a number still has to pass AcceptedTaxSystem, so 3
    // or 8 also become 0.
    return ok ? AcceptedTaxSystem(code) : 0;
}

int AcceptedTaxSystem(int code) {
    switch (code) {
    case 1:
    case 2:
    case 4:
    case 16:
    case 32:
        return code;
    default:
        return 0;
    }
}

} // namespace orkal::sale
