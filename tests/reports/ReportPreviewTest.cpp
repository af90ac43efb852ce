// The preview goes through the message-box door with its title and zoom.
#include "reports/ReportPreview.h"

#include "reports/PdfText.h"
#include "reports/ReportProject.h"
#include "support/ScriptedResponder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace orkal::reports {
namespace {

// The report is opened from the build's reports file, given one header text and one data row, then
// previewed; the checks read both what the responder recorded and what the rendered PDF contains.
TEST(ReportPreview, ShowsThePagesThroughTheDoor) {
    testing::TempFolder tmp;
    // ORKAL_BIN_DIR has to name the build output; if it does not, the open fails and the assertion
    // below prints selected.detail.
    SelectedReport selected =
        OpenReport(qEnvironmentVariable("ORKAL_BIN_DIR") + "/reports/reports.rav", "InventoryList");
    ASSERT_TRUE(selected.report) << selected.detail.toStdString();
    selected.report->SetText("TextGroupName", "Группа: Бакалея");
    selected.report->SetData(
        {{"G_ID", "G_NAME", "G_EDIZM", "G_COUNT"}, {{"15", "Мука пшеничная", "шт", "12"}}});

    testing::ScriptedResponder responder;
    const QString pdf = tmp.File("preview.pdf");
    // The responder takes the preview request and renders the pages to the PDF file instead of
    // showing a window, so the text can be read back.
    responder.ExpectPrintPreview(testing::ScriptedResponder::RenderToPdf(pdf, false));
    EXPECT_FALSE(PreviewReport(*selected.report, "Инвентаризационная ведомость", 90));

    ASSERT_EQ(responder.PreviewCaptions().size(), 1u);
    EXPECT_EQ(responder.PreviewCaptions()[0], "Инвентаризационная ведомость");
    EXPECT_EQ(responder.PreviewZooms()[0], 90);
    const QString text = testing::PdfText(pdf);
    // "Лист 1 из 1" shows that the page numbering was filled in for a one-page report.
    for (const char* shown :
         {"Инвентаризационная ведомость", "Группа: Бакалея", "Мука пшеничная", "Лист 1 из 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
}

} // namespace
} // namespace orkal::reports
