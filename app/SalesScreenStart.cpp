#include "app/SalesScreenStart.h"

#include "db/PermissiveMarkTypes.h"
#include "db/uDataModule.h"

namespace orkal::app {

using platform::DbError;

namespace {

QString ReadOption(db::TDataModule1& module, const char* name) {
    try {
        return module.GetOption(name);
    } catch (const DbError&) {
        return {};
    }
}

void ReadMarkTypes(db::TDataModule1& module, const MarkTypeNameFn& markTypeName, StartSettings& s) {
    QStringList names;
    for (int code : db::ReadPermissiveMarkTypes(module.Main()).value_or(std::vector<int>{})) {
        s.onlineCheckTypes.set(code);
        s.offlineCheckTypes.set(code);
        names << markTypeName(code);
    }
    // None chosen, or the choice cannot be read: the mode stays off.
    if (names.isEmpty())
        module.SetOption("APICheck", "0");
    else
        s.markTypeHint = "\n" + names.join("\n");
}

TAPIOptions ReadApiOptions(db::TDataModule1& module) {
    TAPIOptions api;
    if (ReadOption(module, "APICheck") != "1")
        return api;
    api.enabled = true;
    api.token = ReadOption(module, "APIToken");
    api.host = ReadOption(module, "APIHost");
    api.url = ReadOption(module, "APIURL");
    bool ok = false;
    api.timeoutMs = ReadOption(module, "APITimeout").toInt(&ok);
    if (!ok)
        api.timeoutMs = 1500;
    // Only "1" blocks; any other stored value is taken as off rather than halting the start.
    api.blockSaleByLimitTime = ReadOption(module, "BlockSaleByLimitTime") == "1";
    api.lmHost = ReadOption(module, "LMHost");
    api.lmLogin = ReadOption(module, "LMLogin");
    api.lmPassword = ReadOption(module, "LMPassword");
    return api;
}

} // namespace

StartSettings ReadStartSettings(db::TDataModule1& module, const MarkTypeNameFn& markTypeName) {
    StartSettings s;
    ReadMarkTypes(module, markTypeName, s);
    s.api = ReadApiOptions(module);
    s.email = ReadOption(module, "Email");
    s.taxSystem = TaxSystemFromOption(ReadOption(module, "TaxSystem"));
    s.usnWithVat = ReadOption(module, "USNWithNDS").toInt() != 0;
    s.operationType = OperationTypeFromOption(ReadOption(module, "OperDefault"));
    return s;
}

} // namespace orkal::app
