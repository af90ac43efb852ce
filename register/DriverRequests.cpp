#include "register/DriverRequests.h"

#include <nlohmann/json.hpp>

namespace orkal::kkt::request {

namespace {

// Keys stay in the order they are added.
using Request = nlohmann::ordered_json;

std::string Text(const QString& text) {
    return text.toStdString();
}

QString Write(const Request& request) {
    // A lone surrogate in a QString has no UTF-8 form; it becomes U+FFFD rather than failing.
    return QString::fromStdString(request.dump(-1, ' ', false, Request::error_handler_t::replace));
}

Request Begin(const QString& key, const char* command) {
    Request r;
    r["sessionKey"] = key.isEmpty() ? Request(nullptr) : Request(Text(key));
    r["command"] = command;
    return r;
}

QString KeyOnly(const QString& key, const char* command) {
    return Write(Begin(key, command));
}

Request CashierInfo(const QString& name, const QString& inn) {
    Request info;
    info["cashierName"] = Text(name);
    if (!inn.isEmpty()) {
        info["cashierINN"] = Text(inn);
    }
    return info;
}

} // namespace

QString OpenSession(const QString& port, const std::optional<QString>& baudRate, const DriverLogOption& log) {
    Request r = Begin(QString(), "OpenSession");
    r["portName"] = Text(port);
    if (baudRate) {
        // A number on the wire; a setting that is not one still goes out as valid JSON, as text, and
        // the driver refuses it.
        bool isNumber = false;
        const qulonglong rate = baudRate->trimmed().toULongLong(&isNumber);
        r["baudRate"] = isNumber ? Request(rate) : Request(Text(*baudRate));
    }
    r["model"] = "185F";
    if (log.writeLog) {
        r["debug"] = true;
        r["logPath"] = Text(log.logPath);
    }
    return Write(r);
}

QString CloseSession(const QString& key) {
    return KeyOnly(key, "CloseSession");
}

QString ClosePorts() {
    return Write(Request{{"command", "ClosePorts"}});
}

QString GetCommonInfo(const QString& key) {
    return KeyOnly(key, "GetCommonInfo");
}

QString GetDriverInfo() {
    return Write(Request{{"command", "GetDriverInfo"}});
}

QString ResetCheck(const QString& key) {
    return KeyOnly(key, "ResetCheck");
}

QString OpenShift(const QString& key, const QString& cashierName, const QString& cashierInn) {
    Request r = Begin(key, "OpenShift");
    r["cashierInfo"] = CashierInfo(cashierName, cashierInn);
    return Write(r);
}

QString CloseShift(const QString& key, const QString& cashierName, const QString& cashierInn) {
    Request r = Begin(key, "CloseShift");
    r["cashierInfo"] = CashierInfo(cashierName, cashierInn);
    return Write(r);
}

QString PrintXReport(const QString& key) {
    Request r = Begin(key, "PrintReport");
    r["reportCode"] = 1;
    return Write(r);
}

QString GetMarkingCodeCheckResult(const QString& key) {
    return KeyOnly(key, "GetMarkingCodeCheckResult");
}

QString AcceptMarkingCode(const QString& key) {
    return KeyOnly(key, "AcceptMarkingCode");
}

} // namespace orkal::kkt::request
