/*
 * Reads what the sales screen starts from: permissive-mode mark types and options, e-mail, and
 * receipt defaults. Every read goes through ReadOption, so a database error becomes an empty value
 * instead of stopping the start. ApplySavedSettings reuses ReadStartSettings after a settings save
 * and pushes the result into the running screen's state.
 */
#include "app/SalesScreenStart.h"

#include "db/OptionNames.h"
#include "db/PermissiveMarkTypes.h"
#include "db/uDataModule.h"

namespace orkal::app {

using platform::DbError;
namespace option = db::option;

namespace {

// Each stored code goes into the online set, the offline set and the chosen list alike. A failed
// read gives an empty vector, which counts the same as choosing none.
void ReadMarkTypes(db::TDataModule1& module, StartSettings& s) {
    for (int code : db::ReadPermissiveMarkTypes(module.Main()).value_or(std::vector<int>{})) {
        s.markTypes.online.Insert(code);
        s.markTypes.offline.Insert(code);
        s.markTypes.chosen.push_back(code);
    }
    // None chosen, or the choice cannot be read: the mode stays off.
    if (s.markTypes.chosen.empty())
        module.SetOption(option::kAPICheck, "0");
}

// Starts disabled with the option's default timeout. Unless the check option is exactly "1", no
// other permissive-mode option is read.
sale::TAPIOptions ReadApiOptions(db::TDataModule1& module) {
    sale::TAPIOptions api;
    const int defaultBudget = db::OptionDefault(option::kAPITimeout).toInt();
    api.timeoutMs = defaultBudget;
    if (ReadOption(module, option::kAPICheck) != "1")
        return api;
    api.enabled = true;
    api.token = ReadOption(module, option::kAPIToken).trimmed();
    api.host = ReadOption(module, option::kAPIHost).trimmed();
    api.url = ReadOption(module, option::kAPIURL).trimmed();
    bool ok = false;
    // A timeout that does not parse as a number, such as "abc" or an empty value, falls back to
    // the default budget read above.
    api.timeoutMs = ReadOption(module, option::kAPITimeout).trimmed().toInt(&ok);
    if (!ok)
        api.timeoutMs = defaultBudget;
    // Only "1" blocks; any other stored value is taken as off rather than halting the start.
    api.blockSaleByLimitTime = ReadOption(module, option::kBlockSaleByLimitTime) == "1";
    api.lmHost = ReadOption(module, option::kLMHost);
    api.lmLogin = ReadOption(module, option::kLMLogin);
    api.lmPassword = ReadOption(module, option::kLMPassword);
    return api;
}

} // namespace

// A DbError is caught here and becomes an empty string. So a failed read of the check option
// leaves the mode off, and a failed tax-system read goes through TaxSystemFromOption like an empty
// setting.
QString ReadOption(db::TDataModule1& module, const char* name) {
    try {
        return module.GetOptionOrDefault(name);
    } catch (const DbError&) {
        return {};
    }
}

StartSettings ReadStartSettings(db::TDataModule1& module) {
    StartSettings s;
    ReadMarkTypes(module, s);
    s.api = ReadApiOptions(module);
    s.email = ReadOption(module, option::kEmail);
    s.receipt = ReadReceiptDefaults(module);
    return s;
}

ReceiptDefaults ReadReceiptDefaults(db::TDataModule1& module) {
    ReceiptDefaults d;
    d.taxSystem = sale::TaxSystemFromOption(ReadOption(module, option::kTaxSystem));
    d.usnWithVat = ReadOption(module, option::kUSNWithNDS).toInt() != 0;
    d.operationType = sale::OperationTypeFromOption(ReadOption(module, option::kOperDefault));
    return d;
}

void ApplySavedSettings(db::TDataModule1& module, sale::SalesScreenState& state) {
    const StartSettings s = ReadStartSettings(module);
    // Switched off, the mode checks nothing and its status line names no mark types.
    state.SetPermissiveMode(s.api, s.api.enabled ? s.markTypes : sale::PermissiveMarkTypes{});
    // The current tax system is passed back unchanged, so only the VAT wording of the label
    // follows the saved usnWithVat.
    state.SetTaxSystem(state.TaxSystem(), s.receipt.usnWithVat);
}

} // namespace orkal::app
