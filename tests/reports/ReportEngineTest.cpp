// The report engine on real project files, rendered to real PDF files and read back.
#include "reports/PdfText.h"
#include "reports/ReportProject.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace orkal::reports {
namespace {

using testing::FindWord;
using testing::PdfPages;
using testing::PdfText;
using testing::PdfWords;
using testing::TempFolder;

QString ShippedProject() {
    return qEnvironmentVariable("ORKAL_BIN_DIR") + "/reports/reports.rav";
}

void WriteFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A small report of our own: a title, a hidden-able line, a section and a data band.
const char* const kSmallProject = R"({ "reports": { "Small": {
  "page": { "size": "A4", "margins": { "left": 0.5, "top": 0.5, "right": 0.5, "bottom": 0.5 } },
  "font": { "family": "DejaVu Sans", "size": 10 },
  "items": [
    { "kind": "text", "name": "Title", "left": 0.5, "top": 0.5, "width": 7, "height": 0.3 },
    { "kind": "text", "name": "Note", "left": 0.5, "top": 0.9, "width": 7, "height": 0.3 },
    { "kind": "section", "name": "Box", "left": 0.5, "top": 1.3, "width": 7, "height": 0.3,
      "items": [ { "kind": "text", "name": "Inner", "left": 1, "top": 0, "width": 5, "height": 0.3 } ] },
    { "kind": "region", "name": "Table", "left": 0.5, "top": 2, "width": 7,
      "bands": [
        { "kind": "data", "name": "Rows", "columns": [
            { "field": "N", "title": "Номер", "width": 1 },
            { "field": "name", "title": "Название", "width": 6, "wrap": true } ] },
        { "kind": "footer", "name": "End", "height": 0.4,
          "items": [ { "kind": "text", "name": "Total", "left": 0, "top": 0.1, "width": 7, "height": 0.2 } ] }
      ] },
    { "kind": "text", "name": "PageNo", "left": 0.5, "top": 11.2, "width": 7, "height": 0.2,
      "text": "Лист {page} из {pages}", "everyPage": true }
  ] } } })";

class ReportEngine : public ::testing::Test {
protected:
    // Writes the small project into the temp folder and returns its one report. Each call rereads
    // the file, so tests start from the unmodified layout.
    Report Small() {
        const QString path = tmp.File("small.rav");
        WriteFile(path, kSmallProject);
        SelectedReport selected = OpenReport(path, "Small");
        EXPECT_EQ(selected.error, ReportError::None) << selected.detail.toStdString();
        return std::move(*selected.report);
    }
    // Exports to a file in the temp folder, puts the export error into the failure message, and
    // returns the path for reading back.
    QString Pdf(const Report& report, const QString& name = "out.pdf") {
        const QString path = tmp.File(name);
        QString error;
        EXPECT_TRUE(report.ExportPdf(path, &error)) << error.toStdString();
        return path;
    }
    TempFolder tmp;
};

TEST_F(ReportEngine, AMissingProjectOrReportIsTold) {
    WriteFile(tmp.File("broken.rav"), "{ \"reports\": ");
    WriteFile(tmp.File("badkind.rav"),
              R"({ "reports": { "R": { "items": [ { "kind": "photo", "name": "P" } ] } } })");
    WriteFile(tmp.File("twice.rav"), R"({ "reports": { "R": { "items": [
        { "kind": "text", "name": "A" }, { "kind": "text", "name": "a" } ] } } })");
    WriteFile(tmp.File("small.rav"), kSmallProject);
    struct Case {
        QString path;
        QString report;
        ReportError error;
        QString detailHas;
    };
    // Every project-level problem, from a missing file to bad JSON to a bad kind to duplicate
    // names, maps to MissingProject; only an unknown report name inside a good project gives
    // MissingReport.
    const Case cases[] = {
        {tmp.File("none.rav"), "Small", ReportError::MissingProject, "none.rav"},
        {tmp.File("broken.rav"), "Small", ReportError::MissingProject, "broken.rav"},
        {tmp.File("badkind.rav"), "R", ReportError::MissingProject, "photo"},
        {tmp.File("twice.rav"), "R", ReportError::MissingProject, "two items named a"},
        {tmp.File("small.rav"), "GoodsCheck", ReportError::MissingReport, "GoodsCheck"},
        {tmp.File("small.rav"), "Small", ReportError::None, ""},
    };
    for (const Case& c : cases) {
        const SelectedReport selected = OpenReport(c.path, c.report);
        EXPECT_EQ(selected.error, c.error) << c.path.toStdString();
        EXPECT_EQ(selected.report.has_value(), c.error == ReportError::None) << c.path.toStdString();
        // The success case passes an empty detail string, which any detail contains.
        EXPECT_TRUE(selected.detail.contains(c.detailHas)) << selected.detail.toStdString();
    }
}

TEST_F(ReportEngine, SetTextsArePrintedAndHiddenItemsAreNot) {
    Report report = Small();
    EXPECT_TRUE(report.SetText("Title", "Заголовок отчёта"));
    EXPECT_TRUE(report.SetText("note", "Примечание убрано")); // names match without regard to case
    EXPECT_TRUE(report.SetText("Inner", "Внутри раздела"));
    EXPECT_TRUE(report.SetText("Total", "Всего ноль"));
    EXPECT_TRUE(report.Hide("Note"));
    EXPECT_FALSE(report.SetText("Nothing", "x"));
    // SetText refuses a section as well as an unknown name.
    EXPECT_FALSE(report.SetText("Box", "a section holds no text"));
    EXPECT_FALSE(report.Hide("Nothing"));
    EXPECT_FALSE(report.MoveTop("Nothing", 1));

    const QString text = PdfText(Pdf(report));
    EXPECT_TRUE(text.contains("Заголовок отчёта")) << text.toStdString();
    EXPECT_TRUE(text.contains("Внутри раздела"));
    EXPECT_TRUE(text.contains("Всего ноль"));
    // The everyPage item fills {page} and {pages}, which gives "Лист 1 из 1" on a one-page report.
    EXPECT_TRUE(text.contains("Лист 1 из 1"));
    EXPECT_FALSE(text.contains("Примечание"));

    // Hiding a section takes its items with it, hiding a band its rows.
    report.Hide("Box");
    report.Hide("End");
    const QString without = PdfText(Pdf(report, "without.pdf"));
    EXPECT_FALSE(without.contains("Внутри раздела"));
    EXPECT_FALSE(without.contains("Всего ноль"));
    EXPECT_TRUE(without.contains("Заголовок отчёта"));
}

TEST_F(ReportEngine, AMovedItemMovesOnThePage) {
    Report report = Small();
    report.SetText("Title", "Верх");
    report.SetText("Inner", "Раздел");
    // The data column "NAME" fills the project's field "name"; the row only appears in the PDF if
    // that match ignores case.
    report.SetData({{"N", "NAME"}, {{"1", "Строка"}}});
    const auto before = PdfWords(Pdf(report, "before.pdf"));

    ASSERT_TRUE(report.MoveTop("Box", 2.0));   // a section carries its items
    ASSERT_TRUE(report.MoveTop("Table", 3.0)); // a region carries its bands
    ASSERT_TRUE(report.MoveTop("Title", 0.8));
    const auto after = PdfWords(Pdf(report, "after.pdf"));

    struct Case {
        const char* word;
        double inches;
    };
    // Expected shifts come from the project's tops: Box 1.3 to 2.0 is 0.7 inch, Table 2 to 3 is
    // 1.0, Title 0.5 to 0.8 is 0.3. At 72 points per inch that is 50.4, 72 and 21.6 points, with x
    // unchanged.
    for (const Case& c : {Case{"Раздел", 0.7}, Case{"Номер", 1.0}, Case{"Строка", 1.0}, Case{"Верх", 0.3}}) {
        const auto a = FindWord(before, c.word);
        const auto b = FindWord(after, c.word);
        EXPECT_NEAR(b.yMin - a.yMin, c.inches * 72, 0.5) << c.word;
        EXPECT_NEAR(b.xMin, a.xMin, 0.1) << c.word;
    }
}

TEST_F(ReportEngine, AHundredRowsRunOntoSeveralPagesInOrder) {
    Report report = Small();
    // The third column has no values in any row and matches no field of the report.
    ReportData data{{"n", "name", "unused"}, {}};
    for (int i = 1; i <= 100; ++i)
        data.rows << QStringList{QString::number(i), QString("Товар-%1").arg(i, 3, 10, QChar('0'))};
    data.rows[49][1] = "Товар-050 с очень длинным названием, которое не помещается в одну строку ячейки "
                       "таблицы и переносится на следующую строку той же ячейки";
    report.SetData(data);
    report.SetText("Total", "Конец таблицы");

    const QStringList pages = PdfPages(Pdf(report));
    ASSERT_GE(pages.size(), 3);
    EXPECT_EQ(pages.size(), report.PageCount());
    int next = 1;
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains("Название")) << "no header row on page " << p + 1;
        // Each page repeats the header row and carries its own "Лист p из n" line.
        EXPECT_TRUE(pages[p].contains(QString("Лист %1 из %2").arg(p + 1).arg(pages.size())));
        static const QRegularExpression name("Товар-(\\d{3})");
        for (auto it = name.globalMatch(pages[p]); it.hasNext();)
            EXPECT_EQ(it.next().captured(1).toInt(), next++) << "page " << p + 1;
    }
    // 101 means the numbers 1 to 100 each appeared once, in ascending order across the pages.
    EXPECT_EQ(next, 101);
    EXPECT_TRUE(pages.last().contains("Конец таблицы"));
    // The wrapped name spans lines of the PDF, so the text is joined and its whitespace simplified
    // before searching.
    EXPECT_TRUE(pages.join(' ').simplified().contains("переносится на следующую строку"));
}

TEST_F(ReportEngine, RowsStayInsideTheRegionAndAWrappedRowGrows) {
    Report report = Small();
    ReportData data{{"N", "NAME"}, {}};
    for (int i = 0; i < 60; ++i)
        data.rows << QStringList{QString::number(i), i == 5 ? QString("слово ").repeated(60) : "x"};
    report.SetData(data);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter metrics(&sink);
    // A PDF writer at 1200 dpi into a buffer supplies the metrics; LayOut returns the pages'
    // drawing operations in inches without writing a file.
    metrics.setResolution(1200);
    const auto pages = report.LayOut(metrics);
    ASSERT_GE(pages.size(), 2u);
    std::vector<qreal> heights;
    for (size_t p = 0; p < pages.size(); ++p) {
        for (const PageOp& op : pages[p].ops) {
            if (op.kind != PageOp::Kind::Frame)
                continue;
            // Frames on the first page start at the region's top of 2.0; on later pages they start
            // at the 0.5 top margin.
            EXPECT_GE(op.rect.top(), p == 0 ? 2.0 : 0.5) << "page " << p + 1;
            // 11.69 is the A4 height in inches, less the 0.5 bottom margin, with a small
            // tolerance.
            EXPECT_LE(op.rect.bottom(), 11.69 - 0.5 + 1e-9) << "page " << p + 1;
            // The 1-inch column is N, so each row, the header included, contributes one height.
            if (op.rect.width() == 1.0) // the first column: one frame per row
                heights.push_back(op.rect.height());
        }
    }
    // The header row, then rows 0..4 at the plain height, then the wrapped row 5, taller.
    ASSERT_GT(heights.size(), 7u);
    // heights[0] is the header and heights[1..5] are rows 0 to 4; row 5 at index 6 must be over
    // half again as tall, and row 6 at index 7 goes back to the plain height.
    EXPECT_GT(heights[6], heights[1] * 1.5);
    EXPECT_DOUBLE_EQ(heights[7], heights[1]);
}

TEST(ShippedReports, HaveTheItemsTheProgramSets) {
    const ReportProject project = ReportProject::Open(ShippedProject());
    ASSERT_TRUE(project.IsOpen()) << project.ErrorDetail().toStdString();
    struct Case {
        const char* report;
        QStringList items;
    };
    const Case cases[] = {
        {"GoodsCheck",
         {"txtHead", "txtSupplier1S", "txtSupplier2S", "txtSupplier3S", "Text3", "txtAddress", "Section1",
          "Region1", "txtItogo", "txtSummaWord", "txtFIO"}},
        {"InventoryList", {"TextGroupName"}},
    };
    for (const Case& c : cases) {
        const auto report = project.Select(c.report);
        ASSERT_TRUE(report) << c.report;
        for (const QString& item : c.items)
            EXPECT_TRUE(report->HasItem(item)) << c.report << " " << item.toStdString();
    }
}

// The goods cheque's tops for 0..3 header lines give a page where nothing overlaps: the supplier
// lines in use, the address line, the title section and the table follow each other downwards.
TEST(ShippedReports, GoodsChequeTopsKeepTheHeaderApart) {
    const auto report = ReportProject::Open(ShippedProject()).Select("GoodsCheck");
    ASSERT_TRUE(report);
    struct Case {
        int lines;
        double text3, address, section, region;
    };
    const Case cases[] = {
        {0, 1.14, 1.14, 1.4567, 1.6929},
        {1, 1.14, 1.14, 1.4567, 1.6929},
        {2, 1.34, 1.34, 1.6929, 1.929},
        {3, 1.535, 1.535, 1.929, 2.165},
    };
    // Only top-level items are searched; a missing name fails the test and returns an empty
    // rectangle.
    const auto box = [](const Report& r, const QString& name) {
        for (const ItemNode& item : r.Layout().items)
            if (item.name == name)
                return item.box;
        ADD_FAILURE() << "no top-level item " << name.toStdString();
        return QRectF();
    };
    for (const Case& c : cases) {
        // A copy per case, so the moves of one case don't carry into the next.
        Report r = *report;
        r.MoveTop("Text3", c.text3);
        r.MoveTop("txtAddress", c.address);
        r.MoveTop("Section1", c.section);
        r.MoveTop("Region1", c.region);
        qreal above = 0;
        // With zero header lines the first supplier line is still checked, through max(c.lines,
        // 1).
        for (int line = 1; line <= std::max(c.lines, 1); ++line) {
            const QRectF supplier = box(r, QString("txtSupplier%1S").arg(line));
            EXPECT_GE(supplier.top(), above - 1e-9) << c.lines << " lines, line " << line;
            above = supplier.bottom();
        }
        const QRectF text3 = box(r, "Text3"), address = box(r, "txtAddress"), section = box(r, "Section1");
        EXPECT_GE(text3.top(), above - 1e-9) << c.lines;
        EXPECT_GE(address.top(), above - 1e-9) << c.lines;
        EXPECT_GE(section.top(), address.bottom() - 1e-9) << c.lines;
        // The region is compared by the case's own top value, not by a layout box.
        EXPECT_GE(c.region, section.bottom() - 1e-9) << c.lines;
    }
}

} // namespace
} // namespace orkal::reports
