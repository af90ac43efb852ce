/*
 * Builds the goods cheque for printing: the date and title texts, a report layout adjusted to the
 * shop's header lines, and a report filled with the cheque's rows. FillGoodsChequeReport writes
 * the lines through the database, reads the shop settings, passes them to PrepareGoodsCheque and
 * then gives the rows to the report as data. Any failure comes back as error text with no report.
 * SetChequeTexts puts the title, the total and the total in words into a report it is given.
 */
#include "register/GoodsCheque.h"

#include "reports/ReportProject.h"
#include "shared/AmountInWords.h"

#include <array>

namespace orkal::kkt {

namespace {

// Indexed by month minus one, so a valid date's months 1 to 12 map to entries 0 to 11.
constexpr std::array<const char*, 12> kMonths{"января",   "февраля", "марта",  "апреля",
                                              "мая",      "июня",    "июля",   "августа",
                                              "сентября", "октября", "ноября", "декабря"};

// Filled in order from the non-empty header rows.
constexpr std::array<const char*, 3> kSupplierItems{"txtSupplier1S", "txtSupplier2S", "txtSupplier3S"};

// Tops of the items below the supplier lines, by the count of those lines (0 and 1 alike).
struct Tops {
    double text3, address, section, region;
};
// Each row moves the same four items further down as more supplier lines are used.
constexpr std::array<Tops, 3> kTops{
    {{1.14, 1.14, 1.4567, 1.6929}, {1.34, 1.34, 1.6929, 1.929}, {1.535, 1.535, 1.929, 2.165}}};

} // namespace

QString ChequeDate(const QDate& date) {
    // An invalid date gives an empty string, so a title built with it ends in " от ".
    if (!date.isValid())
        return {};
    // The day is padded to two digits and the year to four, so day 5 prints as 05.
    return QString("%1 %2 %3 г.")
        .arg(date.day(), 2, 10, QChar('0'))
        .arg(kMonths[size_t(date.month() - 1)])
        .arg(date.year(), 4, 10, QChar('0'));
}

QString ChequeTitle(const QString& prefix, const QString& separator, int number, const QDate& date) {
    // With prefix "A", separator "-" and number 12 this gives "Товарный чек № A-12 от " and the
    // date; an empty prefix drops the separator too.
    return "Товарный чек № " + (prefix.isEmpty() ? QString() : prefix + separator) + QString::number(number) +
           " от " + ChequeDate(date);
}

PreparedCheque PrepareGoodsCheque(const QString& projectPath, const db::GoodsChequeSettings& settings) {
    PreparedCheque out;
    reports::SelectedReport selected = reports::OpenReport(projectPath, kGoodsChequeReport);
    // A missing project file gets its own text; every other case without a report gets the one
    // below.
    if (selected.error == reports::ReportError::MissingProject) {
        out.error = "Не найден файл с шаблоном товарного чека.     ";
        return out;
    }
    if (!selected.report) {
        out.error = "Не найден шаблон товарного чека.     ";
        return out;
    }
    reports::Report& report = *selected.report;
    report.SetFont("Times New Roman");
    QStringList lines;
    // Empty rows are skipped so the lines close up: with row1 empty and the other two set, row2
    // goes to the first supplier item.
    for (const QString& row : {settings.row1, settings.row2, settings.row3})
        if (!row.isEmpty())
            lines << row;
    if (report.HasItem("txtAddress"))
        report.SetText("txtAddress", settings.address);
    for (std::size_t i = 0; i < kSupplierItems.size(); ++i) {
        // The first supplier item is always kept, blanked when there are no lines; unused later
        // items are hidden.
        if (int(i) < lines.size())
            report.SetText(kSupplierItems[i], lines[int(i)]);
        else if (i == 0)
            report.SetText(kSupplierItems[i], QString());
        else
            report.Hide(kSupplierItems[i]);
    }
    // The count minus one picks the row, clamped at zero: 0 or 1 line gives row 0, and 3 lines
    // give row 2.
    const Tops& tops = kTops[size_t(std::max<qsizetype>(0, lines.size() - 1))];
    report.MoveTop("Text3", tops.text3);
    report.MoveTop("txtAddress", tops.address);
    report.MoveTop("Section1", tops.section);
    report.MoveTop("Region1", tops.region);
    out.report = std::move(selected.report);
    return out;
}

FilledCheque FillGoodsChequeReport(db::ConnectionSet& main, const std::vector<db::GoodsChequeLine>& lines,
                                   const QString& projectPath, const QString& fillFailed) {
    FilledCheque out;
    // The rows are written first; if that fails, no layout is opened.
    switch (db::FillGoodsCheque(main, lines)) {
    case db::ChequeFill::ClearFailed:
        out.error = "При формировании товарного чека произошла ошибка ErrorClearGC.    ";
        return out;
    case db::ChequeFill::FillFailed:
        out.error = fillFailed;
        return out;
    case db::ChequeFill::Done:
        break;
    }
    // The settings are returned with the report as well as used to prepare it.
    out.settings = db::ReadGoodsChequeSettings(main);
    PreparedCheque prepared =
        PrepareGoodsCheque(projectPath.isEmpty() ? reports::DefaultProjectPath() : projectPath, out.settings);
    if (!prepared.report) {
        out.error = prepared.error;
        return out;
    }
    reports::ReportData data;
    // GoodsChequeRows returns the rows and fills the columns through the pointer.
    data.rows = db::GoodsChequeRows(main, &data.columns);
    prepared.report->SetData(std::move(data));
    out.report = std::move(prepared.report);
    return out;
}

void SetChequeTexts(reports::Report& report, const QString& title, const QString& total,
                    const QString& sellerLine) {
    report.SetText("txtHead", title);
    report.SetText("txtItogo", total);
    // The words are built from the trimmed total, while txtItogo keeps the total as given.
    report.SetText("txtSummaWord", shared::AmountLineInWords(total.trimmed()));
    if (report.HasItem("txtFIO"))
        report.SetText("txtFIO", sellerLine);
}

} // namespace orkal::kkt
