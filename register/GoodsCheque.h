#pragma once

#include "db/GoodsChequeStore.h"
#include "reports/Report.h"

#include <QDate>
#include <QString>
#include <optional>

namespace orkal::kkt {

inline constexpr const char* kGoodsChequeReport = "GoodsCheck";
inline constexpr const char* kGoodsChequeCaption = "Товарный чек";
inline constexpr int kGoodsChequeZoom = 90;

// "13 декабря 2026 г."
QString ChequeDate(const QDate& date);

// "Товарный чек № " + the prefix with its separator when there is one + the number + " от " + date.
QString ChequeTitle(const QString& prefix, const QString& separator, int number, const QDate& date);

// The goods cheque layout made ready for a shop: its font, the address, and the header lines as
// supplier lines with the items below moved to fit their count. The error texts are those of a
// missing project file and a missing report.
struct PreparedCheque {
    std::optional<reports::Report> report;
    QString error;
};
PreparedCheque PrepareGoodsCheque(const QString& projectPath, const db::GoodsChequeSettings& settings);

// The cheque's lines written to GOODSCHECK and the layout prepared with the shop's settings and fed
// with those lines: what both the summary window and the receipt search print from. `fillFailed`
// is the text for lines the table refused; an empty project path takes the one beside the program.
// Database failures other than the table's go on as DbError.
struct FilledCheque {
    std::optional<reports::Report> report;
    db::GoodsChequeSettings settings;
    QString error; // the text for the box when there is no report
};
FilledCheque FillGoodsChequeReport(db::ConnectionSet& main, const std::vector<db::GoodsChequeLine>& lines,
                                   const QString& projectPath, const QString& fillFailed);

// The title, the total as shown and in words, and the seller's name line.
void SetChequeTexts(reports::Report& report, const QString& title, const QString& total,
                    const QString& sellerLine);

} // namespace orkal::kkt
