#include "app/SalesScreenStart.h"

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

void ReadMarkTypes(db::TDataModule1& module, StartSettings& s) {
    auto& q = module.Main().query;
    try {
        q.Close();
        q.SetSql("SELECT * FROM MARKTYPERRUSED");
        for (q.Open(); !q.Eof(); q.Next()) {
            const int code = q.Field("MARKTYPECODE").AsInt();
            if (code < 0 || code > 255)
                continue;
            s.markTypes.online.Insert(code);
            s.markTypes.offline.Insert(code);
            s.markTypes.chosen.push_back(code);
        }
        q.Close();
        if (s.markTypes.chosen.empty())
            module.SetOption("APICheck", "0");
    } catch (const DbError&) {
        q.Close();
        module.Main().database.RollbackRetaining();
        module.SetOption("APICheck", "0");
    }
}

sale::TAPIOptions ReadApiOptions(db::TDataModule1& module) {
    sale::TAPIOptions api;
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

StartSettings ReadStartSettings(db::TDataModule1& module) {
    StartSettings s;
    ReadMarkTypes(module, s);
    s.api = ReadApiOptions(module);
    s.email = ReadOption(module, "Email");
    s.taxSystem = sale::TaxSystemFromOption(ReadOption(module, "TaxSystem"));
    s.usnWithVat = ReadOption(module, "USNWithNDS").toInt() != 0;
    s.operationType = sale::OperationTypeFromOption(ReadOption(module, "OperDefault"));
    return s;
}

} // namespace orkal::app
