// orkal-tool print-pdf as an engineer runs it: a real process, a CSV file, the shipped project.
#include "reports/PdfText.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using orkal::testing::PdfPages;
using orkal::testing::TempFolder;

struct ToolRun {
    int exitCode;
    QString err;
};

// Runs the built tool from ORKAL_BIN_DIR with print-pdf placed before the test's arguments, waits
// up to 60 s and keeps stderr for the failure messages.
ToolRun PrintPdf(const QStringList& args) {
    QProcess p;
    p.start(qEnvironmentVariable("ORKAL_BIN_DIR") + "/orkal-tool", QStringList{"print-pdf"} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

void WriteFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST(PrintPdfTool, RendersTheGoodsChequeFromACsvFile) {
    TempFolder tmp;
    // Lines end in CRLF; the first name is quoted, with doubled quotes and a comma inside; the
    // G_ART and G_EDIZM fields are empty.
    WriteFile(tmp.File("lines.csv"), "NUMPOS,G_CODE,G_ART,G_NAME,G_PRICE,G_SUMM,G_COUNT,G_EDIZM\r\n"
                                     "1,101,,\"Печенье \"\"Юбилейное\"\", 112 г\",45.90,91.80,2,\r\n"
                                     "2,102,,Кефир 1%,78.00,78.00,1,\r\n");
    const QString out = tmp.File("cheque.pdf");
    // Sets the header texts, hides one supplier line after setting it, and moves Section1 to a top
    // of 3.
    const ToolRun run = PrintPdf(
        {"GoodsCheck", "--out", out, "--data", tmp.File("lines.csv"), "--set",
         "txtHead=Товарный чек № 7 от 05 марта 2024 г.", "--set", "txtSupplier1S=ИП Петрова А. С.", "--set",
         "txtSupplier2S=ИНН 771234567890", "--hide", "txtSupplier2S", "--set", "txtItogo=169.80", "--set",
         "txtSummaWord=Сто шестьдесят девять рублей 80 копеек", "--move", "Section1=3"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList pages = PdfPages(out);
    ASSERT_EQ(pages.size(), 1);
    const QString page = pages[0];
    // The quoted CSV name must come out with single quotes and its comma kept.
    for (const char* shown : {"Товарный чек № 7 от 05 марта 2024 г.", "ИП Петрова А. С.",
                              "Печенье \"Юбилейное\", 112 г", "Кефир 1%", "91.80", "Итого:", "169.80",
                              "Сто шестьдесят девять рублей 80 копеек", "Наименование товара", "Продавец"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(shown))) << shown << "\n" << page.toStdString();
    // The hidden line's text is absent even though it was set.
    EXPECT_FALSE(page.contains("771234567890"));
    // Section1 moved below the table's start: the title now comes after the header row.
    EXPECT_GT(page.indexOf("Товарный чек № 7"), page.indexOf("Наименование товара"));
}

TEST(PrintPdfTool, RefusesWhatItCannotRender) {
    TempFolder tmp;
    const QString out = tmp.File("x.pdf");
    WriteFile(tmp.File("empty.csv"), "");
    struct Case {
        QStringList args;
        int exitCode;
        const char* errHas;
    };
    // Exit code 1 for failures met while rendering (a missing project, report or item, an empty
    // data file, an unwritable path); exit code 2 where the command line itself is malformed (no
    // --out, a move top that is not a number).
    const Case cases[] = {
        {{"GoodsCheck", "--out", out, "--project", tmp.File("none.rav")}, 1, "Не найден файл с шаблонами"},
        {{"NoSuchReport", "--out", out}, 1, "Не найден шаблон NoSuchReport"},
        {{"GoodsCheck", "--out", out, "--set", "txtNothing=1"}, 1, "txtNothing"},
        {{"GoodsCheck", "--out", out, "--hide", "txtNothing"}, 1, "txtNothing"},
        {{"GoodsCheck", "--out", out, "--data", tmp.File("empty.csv")}, 1, "empty.csv"},
        {{"GoodsCheck", "--out", tmp.File("no/such/folder/x.pdf")}, 1, "x.pdf"},
        {{"GoodsCheck"}, 2, "--out"},
        {{"GoodsCheck", "--out", out, "--move", "Section1=high"}, 2, "high"},
    };
    for (const Case& c : cases) {
        const ToolRun run = PrintPdf(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.errHas))) << run.err.toStdString();
        // The same output path serves every case, so any leftover file from a failed run would
        // show here.
        EXPECT_FALSE(QFile::exists(out)) << c.args.join(' ').toStdString();
    }
}

} // namespace
