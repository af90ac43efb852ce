/*
 * Reads fiscal receipts and their lines from DOCUMENTS and DOCUMENTS_DETAIL, and gives a copied
 * receipt its goods cheque number. BuildSearch turns the criteria into one SQL text with its
 * parameters. SearchReceipts and SearchReceiptsPlan both use it, so the plan measured is the plan
 * of the search that runs. Every reader passes a lambda to Guarded and works only on the query it
 * is handed. ReadReceipt maps one row of the shared column list to a FoundReceipt, so each
 * statement that uses it must select kReceiptColumns.
 */
#include "db/ReceiptSearchStore.h"

#include "db/StatementAccess.h"

namespace orkal::db {

using platform::DbParam;

namespace {

// This is the escape character that the LIKE clause names and that EscapeLikePattern puts before
// each special character, so both always use the same character.
constexpr QChar kLikeEscape(u'¤');

// The list ends with a space so a WHERE clause can be appended directly. ReadReceipt reads every
// one of these columns by name.
const char* const kReceiptColumns =
    "SELECT DOC_ID, DOC_TYPE, DOC_CHECK_TYPE, DOC_DATE_D, DOC_TIME_T, DOC_SNO, DOC_SUMM_FULL, DOC_PAY_NAL, "
    "DOC_PAY_EL, DOC_PAY_ADVANCE, DOC_FPD, DOC_BUYER_NAME, DOC_BUYER_INN, DOC_USER, DOC_GC_NUMBER, "
    "DOC_GC_PREFNUMBER FROM DOCUMENTS ";

// A NULL column becomes nullopt rather than 0, so a stored zero and a missing value stay apart.
std::optional<int> OptionalInt(const platform::DbValue& v) {
    if (v.IsNull())
        return std::nullopt;
    return v.AsInt();
}

FoundReceipt ReadReceipt(const platform::FbQuery& q) {
    FoundReceipt r;
    r.id = q.Field("DOC_ID").AsInt();
    r.docType = q.Field("DOC_TYPE").AsInt();
    r.checkType = OptionalInt(q.Field("DOC_CHECK_TYPE"));
    r.date = q.Field("DOC_DATE_D").AsDate();
    // The time is taken only when the engine hands back a time value; otherwise r.time stays a
    // default QTime.
    if (const auto* t = std::get_if<QTime>(&q.Field("DOC_TIME_T").Raw()))
        r.time = *t;
    r.taxSystem = OptionalInt(q.Field("DOC_SNO"));
    r.sum = q.Field("DOC_SUMM_FULL").AsString();
    r.cash = q.Field("DOC_PAY_NAL").AsString();
    r.cashless = q.Field("DOC_PAY_EL").AsString();
    r.advance = q.Field("DOC_PAY_ADVANCE").AsString();
    r.fiscalSign = q.Field("DOC_FPD").AsString();
    r.buyerName = q.Field("DOC_BUYER_NAME").AsString();
    r.buyerInn = q.Field("DOC_BUYER_INN").AsString();
    r.user = q.Field("DOC_USER").AsString();
    r.chequeNumber = q.Field("DOC_GC_NUMBER").AsInt();
    r.chequePrefix = q.Field("DOC_GC_PREFNUMBER").AsString();
    return r;
}

} // namespace

QString EscapeLikePattern(const QString& text) {
    QString out;
    // Twice the length covers the worst case, where every character gets an escape before it.
    // Example: "5%_x" becomes "5¤%¤_x".
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        // The escape character itself too, so that whatever is typed is matched as typed.
        if (c == u'%' || c == u'_' || c == kLikeEscape)
            out += kLikeEscape;
        out += c;
    }
    return out;
}

namespace {

// Holds the SQL text and its parameters in placeholder order. Each condition appends its text and
// its values together, so the two never drift apart.
struct SearchStatement {
    QString sql;
    std::vector<DbParam> params;
};

// Starts from fiscal receipts only and adds one AND condition per criterion given; a blank text,
// or a range with one end missing, adds nothing. Example: salesOnly with fiscal sign " 123 " gives
// "... WHERE DOC_TYPE = 3 AND DOC_CHECK_TYPE = 1 AND DOC_FPD = ?" with the single parameter "123".
SearchStatement BuildSearch(const ReceiptSearchCriteria& c) {
    SearchStatement s{QString(kReceiptColumns) + "WHERE DOC_TYPE = 3", {}};
    if (c.salesOnly)
        s.sql += " AND DOC_CHECK_TYPE = 1";
    if (const QString sign = c.fiscalSign.trimmed(); !sign.isEmpty()) {
        s.sql += " AND DOC_FPD = ?";
        s.params.emplace_back(sign);
    }
    if (c.from && c.to) {
        s.sql += " AND DOC_DATE_D BETWEEN ? AND ?";
        s.params.emplace_back(*c.from);
        s.params.emplace_back(*c.to);
    }
    if (const QString inn = c.buyerInn.trimmed(); !inn.isEmpty()) {
        s.sql += " AND DOC_BUYER_INN = ?";
        s.params.emplace_back(inn);
    }
    if (const QString name = c.buyerName.trimmed(); !name.isEmpty()) {
        // The escape character is written into the SQL text itself, not bound as a parameter.
        s.sql += QString(" AND UPPER(DOC_BUYER_NAME) LIKE ? ESCAPE '%1'").arg(kLikeEscape);
        // Both sides are upper-cased, so the match ignores case, and the escaped name sits between
        // wildcards so it can match anywhere. Example: " ab_c " becomes "%AB¤_C%", where the
        // underscore matches only an underscore.
        s.params.emplace_back("%" + EscapeLikePattern(name.toUpper()) + "%");
    }
    // Newest first, with the time breaking ties within one day.
    s.sql += " ORDER BY DOC_DATE_D DESC, DOC_TIME_T DESC";
    return s;
}

} // namespace

std::vector<FoundReceipt> SearchReceipts(ConnectionSet& set, const ReceiptSearchCriteria& c) {
    const SearchStatement s = BuildSearch(c);
    return Guarded(set, [&](platform::FbQuery& q) {
        q.SetSql(s.sql);
        q.Open(s.params);
        std::vector<FoundReceipt> found;
        // Each row becomes one FoundReceipt, in the order the ORDER BY gives.
        for (; !q.Eof(); q.Next())
            found.push_back(ReadReceipt(q));
        return found;
    });
}

// Prepares the same statement as SearchReceipts without binding its parameters or opening it, and
// returns the engine's plan text.
QString SearchReceiptsPlan(ConnectionSet& set, const ReceiptSearchCriteria& criteria) {
    const SearchStatement s = BuildSearch(criteria);
    return Guarded(set, [&](platform::FbQuery& q) {
        q.SetSql(s.sql);
        return q.Plan();
    });
}

// Looks the document up by id alone, so a document of any type is returned; gives nullopt when no
// row has that id.
std::optional<FoundReceipt> ReadFoundReceipt(ConnectionSet& set, int documentId) {
    return Guarded(set, [&](platform::FbQuery& q) -> std::optional<FoundReceipt> {
        q.SetSql(QString(kReceiptColumns) + "WHERE DOC_ID = ?");
        q.Open({documentId});
        if (q.Eof())
            return std::nullopt;
        return ReadReceipt(q);
    });
}

std::vector<FoundReceiptLine> ReceiptLines(ConnectionSet& set, int documentId) {
    return Guarded(set, [&](platform::FbQuery& q) {
        // DOCUMENTS_DETAIL has no key of its own: the physical order is the order of writing.
        q.SetSql("SELECT DD_GOOD_ID, DD_GOOD_NAME, DD_GOOD_TYPE, DD_GOOD_PRICE_MAIN, DD_GOOD_PRICE_CURRENT, "
                 "DD_GOOD_COUNT, DD_GOOD_EDIZM, DD_TAXRATE, DD_GOOD_PAYTYPE, DD_DECLARE_NUMBER, DD_GTIN, "
                 "DD_SERIAL_GTIN, DD_DM_FULL, DD_MARKTYPE, DD_COUNTRY_CODE, DD_FRACTIONAL_COUNT "
                 "FROM DOCUMENTS_DETAIL WHERE DD_DOC_ID = ?");
        q.Open({documentId});
        std::vector<FoundReceiptLine> lines;
        for (; !q.Eof(); q.Next()) {
            FoundReceiptLine l;
            l.goodId = q.Field("DD_GOOD_ID").AsInt();
            l.name = q.Field("DD_GOOD_NAME").AsString();
            l.kind = q.Field("DD_GOOD_TYPE").AsString();
            l.basePrice = q.Field("DD_GOOD_PRICE_MAIN").AsString();
            l.price = q.Field("DD_GOOD_PRICE_CURRENT").AsString();
            l.quantity = q.Field("DD_GOOD_COUNT").AsString();
            // Unit, VAT rate, payment sign, mark type and country come back as nullopt when stored
            // as NULL.
            l.unit = OptionalInt(q.Field("DD_GOOD_EDIZM"));
            l.vatRate = OptionalInt(q.Field("DD_TAXRATE"));
            l.paymentMethodSign = OptionalInt(q.Field("DD_GOOD_PAYTYPE"));
            l.declaration = q.Field("DD_DECLARE_NUMBER").AsString();
            l.gtin = q.Field("DD_GTIN").AsString();
            l.serial = q.Field("DD_SERIAL_GTIN").AsString();
            l.markCode = q.Field("DD_DM_FULL").AsString();
            l.markType = OptionalInt(q.Field("DD_MARKTYPE"));
            l.country = OptionalInt(q.Field("DD_COUNTRY_CODE"));
            l.part = q.Field("DD_FRACTIONAL_COUNT").AsString();
            lines.push_back(std::move(l));
        }
        return lines;
    });
}

std::vector<CopyLine> CopyLines(ConnectionSet& set, int documentId) {
    return Guarded(set, [&](platform::FbQuery& q) {
        // Lines of the same name and price are merged, and their quantities are summed as
        // DECIMAL(10, 3) and turned back into text of up to 10 characters. Example: two lines of
        // "1" and "0.5" at one price give one CopyLine with quantity "1.500".
        q.SetSql("SELECT DD_GOOD_NAME, DD_GOOD_PRICE_CURRENT, "
                 "CAST(SUM(CAST(DD_GOOD_COUNT AS DECIMAL(10, 3))) AS VARCHAR(10)) AS G_C "
                 "FROM DOCUMENTS_DETAIL WHERE DD_DOC_ID = ? "
                 "GROUP BY DD_GOOD_NAME, DD_GOOD_PRICE_CURRENT ORDER BY DD_GOOD_NAME, DD_GOOD_PRICE_CURRENT");
        q.Open({documentId});
        std::vector<CopyLine> lines;
        for (; !q.Eof(); q.Next())
            lines.push_back({q.Field("DD_GOOD_NAME").AsString(), q.Field("DD_GOOD_PRICE_CURRENT").AsString(),
                             q.Field("G_C").AsString()});
        return lines;
    });
}

// The number goes to the receipt only if it has none (NULL or 0). The running number moves to
// number + 1 only when that update touched a row. Example: number 17 on an unnumbered receipt
// stores 17, sets GC_NUMBER to 18 and returns true; on an already numbered receipt nothing changes
// and it returns false.
bool NumberCopiedReceipt(ConnectionSet& main, int documentId, int number, const QString& prefix) {
    return Guarded(main, [&](platform::FbQuery& q) {
        // The condition is checked in the row itself, so two tills never number one receipt twice.
        q.SetSql("UPDATE DOCUMENTS SET DOC_GC_NUMBER = ?, DOC_GC_PREFNUMBER = ? "
                 "WHERE DOC_ID = ? AND COALESCE(DOC_GC_NUMBER, 0) = 0");
        q.Execute({number, prefix, documentId});
        const int numbered = q.RowsAffected();
        // Closed so the same query can take the second statement.
        q.Close();
        if (numbered > 0) {
            // This statement has no WHERE, so every settings row gets the new running number.
            q.SetSql("UPDATE GOODSCHECK_SETTINGS SET GC_NUMBER = ?");
            q.Execute({number + 1});
        }
        // Committed whether or not a row was numbered. CommitRetaining keeps the transaction open
        // for the statements that follow.
        main.database.CommitRetaining();
        return numbered > 0;
    });
}

} // namespace orkal::db
