#pragma once

#include <QString>
#include <span>

namespace orkal::db {

// The names of the settings store, spelled as they are stored (the store compares them without
// regard to letter case). The constants mirror the stored spelling so that a name found in a
// database is found in the code.
namespace option {
inline constexpr const char* kPort = "Port";
inline constexpr const char* kBaudRate = "BaudRate";
inline constexpr const char* kWriteLog = "WriteLog";
inline constexpr const char* kTaxSystem = "TaxSystem";
inline constexpr const char* kUSNWithNDS = "USNWithNDS";
inline constexpr const char* kOperDefault = "OperDefault";
inline constexpr const char* kPayTypeDefault = "PayTypeDefault";
inline constexpr const char* kMaxDiscount = "MaxDiscount";
inline constexpr const char* kEmail = "Email";
inline constexpr const char* kTimeZone = "TimeZone";
inline constexpr const char* kAPICheck = "APICheck";
inline constexpr const char* kAPIToken = "APIToken";
inline constexpr const char* kAPIHost = "APIHost";
inline constexpr const char* kAPIURL = "APIURL";
inline constexpr const char* kAPITimeout = "APITimeout";
inline constexpr const char* kBlockSaleByLimitTime = "BlockSaleByLimitTime";
inline constexpr const char* kLMHost = "LMHost";
inline constexpr const char* kLMLogin = "LMLogin";
inline constexpr const char* kLMPassword = "LMPassword";
inline constexpr const char* kAPICaFile = "APICaFile";
inline constexpr const char* kScaleProtocol = "ScaleProtocol";
inline constexpr const char* kScalePort = "ScalePort";
inline constexpr const char* kScaleBaudRate = "ScaleBaudRate";
inline constexpr const char* kScaleTimeout = "ScaleTimeout";
} // namespace option

struct OptionName {
    const char* name;
    // What every reader assumes when the value is missing or empty; nullptr when a missing value
    // means "not set" (the reader then decides, e.g. the register is not connected).
    const char* defaultValue;
    // What the settings dialog fills in for an empty value, where that differs from the reader's
    // default (the stored value stays empty until the dialog saves it); nullptr otherwise.
    const char* offeredValue;
    const char* meaning;
};

// Every name the store knows, each once.
std::span<const OptionName> OptionNameTable();

// A name as the store compares names: upper-cased, trailing blanks dropped.
QString OptionLookupKey(const QString& name);

// The entry of a name, compared as the store compares names (letter case and trailing blanks
// ignored); nullptr for a name that is not in the table.
const OptionName* FindOptionName(const QString& name);

// The reader's default of a name; empty when it has none or the name is unknown.
QString OptionDefault(const QString& name);

// Whether the value is a secret (the marking API's token, the local module's password): shown
// masked unless asked for.
bool IsSecretOption(const QString& name);

// What the settings dialog shows for an empty value: the offered value, else the reader's default.
QString OptionOfferedValue(const QString& name);

} // namespace orkal::db
