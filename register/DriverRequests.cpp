/*
 * Builds the JSON texts sent to the driver. nlohmann ordered_json keeps the keys in the order they
 * are set. Session requests start from Begin with "sessionKey" then "command", and the other keys
 * follow. The fiscal requests turn the receipt header, positions and payment into the driver's
 * integer codes. Quantities go out multiplied by 10000 and prices in kopecks. Text comes out as
 * compact JSON with non-ASCII characters left as UTF-8.
 */
#include "register/DriverRequests.h"

#include "shared/Money.h"

#include <QByteArray>
#include <nlohmann/json.hpp>

namespace orkal::kkt::request {

namespace {

// Keys stay in the order they are added.
using Request = nlohmann::ordered_json;

// toStdString yields UTF-8, which is what the JSON library expects in its strings.
std::string Text(const QString& text) {
    return text.toStdString();
}

QString Write(const Request& request) {
    // A lone surrogate in a QString has no UTF-8 form; it becomes U+FFFD rather than failing.
    return QString::fromStdString(request.dump(-1, ' ', false, Request::error_handler_t::replace));
}

// An empty key becomes JSON null, as OpenSession sends it.
Request Begin(const QString& key, const char* command) {
    Request r;
    r["sessionKey"] = key.isEmpty() ? Request(nullptr) : Request(Text(key));
    r["command"] = command;
    return r;
}

QString KeyOnly(const QString& key, const char* command) {
    return Write(Begin(key, command));
}

// "cashierINN" is left out entirely when the INN is empty, rather than sent as an empty string.
Request CashierInfo(const QString& name, const QString& inn) {
    Request info;
    info["cashierName"] = Text(name);
    if (!inn.isEmpty()) {
        info["cashierINN"] = Text(inn);
    }
    return info;
}

constexpr int kFirstMarkType = 4;
constexpr int kLastMarkType = 50;

// Only mark types 4..50 count as marked. Empty, non-numeric or out-of-range text leaves the
// position unmarked.
bool IsMarked(const FiscalPosition& p) {
    bool ok = false;
    const int type = p.markType.trimmed().toInt(&ok);
    return ok && type >= kFirstMarkType && type <= kLastMarkType;
}

// toLongLong returns 0 for unreadable text, so a bad code becomes 0 instead of failing.
qint64 Integer(const QString& text) {
    return text.trimmed().toLongLong();
}

// round(value × factor) of a decimal text.
qint64 Scaled(const QString& text, int factor) {
    // Example: weight "0.250" with factor 10000 gives 2500; price "12.34" with factor 100 gives
    // 1234.
    return qint64(shared::Round0(shared::UnitsOrZero(text) * factor, shared::kUnitsPerOne));
}

} // namespace

QString OpenSession(const QString& port, const std::optional<QString>& baudRate, const DriverLogOption& log) {
    Request r = Begin(QString(), "OpenSession");
    r["portName"] = Text(port);
    if (baudRate) {
        // A number on the wire; a setting that is not one still goes out as valid JSON, as text, and
        // the driver refuses it.
        bool isNumber = false;
        // A setting of " 9600 " goes out as the number 9600; "fast" goes out as the string "fast".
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
    // Neither this request nor GetDriverInfo carries a "sessionKey" key, not even as null.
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

QString RejectMarkingCode(const QString& key) {
    return KeyOnly(key, "RejectMarkingCode");
}

QString CheckMarkingCode(const QString& key, const QString& formattedCode, int plannedStatus,
                         const MarkedQuantity& q) {
    Request r = Begin(key, "CheckMarkingCode");
    // Base64 is taken over the code's UTF-8 bytes, so separators and any non-ASCII survive the
    // JSON.
    r["mc"] = formattedCode.toUtf8().toBase64().toStdString();
    r["plannedStatus"] = plannedStatus;
    // A piece counts as one whole unit, qty 10000. "part" is added only for a fraction of a pack,
    // for example numerator 1 and denominator 4.
    if (q.unit == 0) {
        r["qty"] = 10000;
        r["measureUnit"] = 0;
        r["processingMode"] = 0;
        if (q.numerator > 0) {
            r["part"] = Request{{"numerator", q.numerator}, {"denominator", q.denominator}};
        }
    } else if (q.unit == 11 || q.unit == 41) {
        r["qty"] = Scaled(q.weight, 10000);
        r["measureUnit"] = q.unit;
        r["processingMode"] = 0;
    }
    return Write(r);
}

QString OpenCheck(const QString& key, const FiscalReceiptHeader& h) {
    Request r = Begin(key, "OpenCheck");
    // value_or(0) only covers the case callers are meant to have refused already.
    r["checkType"] = CheckTypeCode(h.operationType).value_or(0);
    r["taxSystem"] = TaxSystemCode(h.taxSystem).value_or(0);
    // The sender address goes out only when there is both a contact to send to and an own email.
    if (!h.contact.trimmed().isEmpty() && !h.ownEmail.trimmed().isEmpty()) {
        r["senderEmail"] = Text(h.ownEmail.trimmed());
    }
    // Only for operation type 2 (the return of income in the operation list) is the earlier
    // receipt's fiscal sign sent.
    if (h.operationType == 2 && !h.returnFiscalSign.trimmed().isEmpty()) {
        r["additionalProps"] = Text(h.returnFiscalSign.trimmed());
    }
    r["cashierInfo"] = CashierInfo(h.cashierName.trimmed(), h.cashierInn.trimmed());
    if (h.legalEntity) {
        r["buyerInfo"] =
            Request{{"buyerName", Text(h.buyerName.trimmed())}, {"buyerINN", Text(h.buyerInn.trimmed())}};
    }
    // Time zones outside 1..11 leave the key out, so the register uses its own setting.
    if (h.timeZone >= 1 && h.timeZone <= 11) {
        r["timeZone"] = h.timeZone;
    }
    return Write(r);
}

QString AddGoods(const QString& key, const FiscalPosition& p, const FiscalReceiptHeader& h) {
    Request r = Begin(key, "AddGoods");
    const bool marked = IsMarked(p);
    const QString unit = p.unitCode.trimmed();
    const bool pieces = unit == QLatin1String("0");
    if (marked) {
        Request mc;
        mc["mc"] = p.markCode.toUtf8().toBase64().toStdString();
        mc["processingMode"] = 0;
        mc["plannedStatus"] = Integer(p.plannedStatus);
        const qsizetype slash = p.part.indexOf(QLatin1Char('/'));
        // The part applies only to piece units with a "n/d" text: "1/4" gives numerator 1 and
        // denominator 4. Text without a slash sends no part.
        if (pieces && slash >= 0) {
            mc["part"] = Request{{"numerator", Integer(p.part.left(slash))},
                                 {"denominator", Integer(p.part.mid(slash + 1))}};
        }
        r["mcInfo"] = mc;
    }
    r["productName"] = Text(p.name);
    // A marked piece is always sent as qty 1. Its price is RoundedProductCents of the price and
    // the position's quantity, so a fractional quantity is folded into the price.
    if (marked && pieces) {
        r["qty"] = 10000;
        r["measureUnit"] = 0;
    } else {
        r["qty"] = Scaled(p.quantity, 10000);
        r["measureUnit"] = Integer(unit);
    }
    // The taxation system chooses the tax code. System 1 uses the row's VAT code. Systems 2 and 4
    // send 6 or the row's code depending on usnWithNds. All other systems send 6.
    switch (h.taxSystem) {
    case 1:
        r["taxCode"] = Integer(p.vatCode);
        break;
    case 2:
    case 4:
        if (h.usnWithNds == 0) {
            r["taxCode"] = 6;
        } else if (h.usnWithNds == 1) {
            r["taxCode"] = Integer(p.vatCode);
        } // any other value: the register is left to refuse the position
        break;
    default:
        r["taxCode"] = 6;
        break;
    }
    r["paymentFormCode"] = h.paymentMethodSign;
    r["productTypeCode"] = Integer(p.kind);
    // Country and declaration go out only on a legal entity's receipt, and the declaration only
    // together with a country.
    if (h.legalEntity && !p.country.trimmed().isEmpty()) {
        r["countryOfOrigin"] = Text(p.country.trimmed());
        if (!p.declaration.trimmed().isEmpty()) {
            r["customsDeclaration"] = Text(p.declaration.trimmed());
        }
    }
    if (marked && pieces) {
        r["price"] = qint64(
            shared::RoundedProductCents(shared::UnitsOrZero(p.price), shared::UnitsOrZero(p.quantity)));
    } else {
        r["price"] = Scaled(p.price, 100);
    }
    // Only marked positions that carry a permissive-mode value get this array; its other fields
    // are fixed.
    if (marked && !p.industryAttribute.isEmpty()) {
        r["industryAttribute"] = Request::array({Request{{"idFOIV", "030"},
                                                         {"docDate", "2023-11-21"},
                                                         {"docNum", "1944"},
                                                         {"value", Text(p.industryAttribute)}}});
    }
    return Write(r);
}

QString CloseCheck(const QString& key, const FiscalReceiptHeader& h, const FiscalPayment& payment) {
    Request r = Begin(key, "CloseCheck");
    const QString contact = h.contact.trimmed();
    if (!contact.isEmpty()) {
        r["sendCheckTo"] = Text(contact);
    }
    Request pay;
    // cash and ecash are always present, even at 0. prepayment is left out when it is 0.
    pay["cash"] = payment.cash;
    pay["ecash"] = payment.ecash;
    if (payment.prepayment != 0) {
        pay["prepayment"] = payment.prepayment;
    }
    r["payment"] = pay;
    return Write(r);
}

} // namespace orkal::kkt::request
