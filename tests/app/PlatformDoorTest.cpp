// The message-box door, which every dialog flow relies on, and what tests put behind it.
#include "platform/MessageBoxes.h"
#include "support/ScriptedResponder.h"
#include "support/TempFolder.h"

#include <QDialog>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace orkal::platform;
using orkal::testing::ScriptedResponder;
using orkal::testing::TempFolder;

namespace {

// Installs itself as the message responder while it lives and, on destruction, hands back whatever
// SetMessageResponder returned at install time, so the door is left as it was found. It stores
// each message request in last and replies with answer. Modal dialogs, file choices and previews
// get fixed non-answers: 0, an empty name and false.
class RecordingResponder final : public MessageResponder {
public:
    RecordingResponder() : m_previous(SetMessageResponder(this)) {}
    ~RecordingResponder() override { SetMessageResponder(m_previous); }

    // Only the latest request is kept, so checks must follow the call they describe.
    MessageButton ShowMessage(const MessageRequest& request) override {
        last = request;
        return answer;
    }
    int RunModal(QDialog&) override { return 0; }
    QString ChooseFile(const FileDialogRequest&) override { return {}; }
    bool ShowPrintPreview(const PrintPreviewRequest&) override { return false; }

    MessageRequest last;
    MessageButton answer = MessageButton::Yes;

private:
    MessageResponder* m_previous;
};

// Runs the external pdftotext with -layout and "-" so the text comes back on standard output,
// waiting up to 30 s. Whatever was printed is returned, so a missing tool or a failed run gives
// empty or partial text and the contains checks fail.
QString PdfText(const QString& path) {
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", path, "-"});
    pdftotext.waitForFinished(30000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

// AskYesNo is true only when the responder answers Yes.
TEST(MessageDoor, QuestionsOfferYesAndNoWithNoPreselected) {
    RecordingResponder responder;
    EXPECT_TRUE(AskYesNo("Удалить?"));
    EXPECT_EQ(responder.last.kind, MessageKind::Question);
    EXPECT_EQ(responder.last.buttons, MessageButton::Yes | MessageButton::No);
    EXPECT_EQ(responder.last.defaultButton, MessageButton::No);
    EXPECT_EQ(responder.last.caption, "");
    responder.answer = MessageButton::None; // a box closed without an answer is no Yes
    EXPECT_FALSE(AskYesNo("Удалить?"));

    ShowError(" Ошибка \r\n");
    EXPECT_EQ(responder.last.kind, MessageKind::Error);
    EXPECT_EQ(responder.last.text, " Ошибка \r\n"); // texts travel untouched
}

// CR LF, LF CR, a lone CR and a lone LF each become one LF, and spaces stay. In "\r\n\r\n" the
// pairs are taken left to right, giving two breaks rather than CR, LF CR, LF as three.
TEST(MessageDoor, DisplayTextTurnsEveryLineBreakFormIntoOne) {
    EXPECT_EQ(DisplayText("a\r\nb\n\rc\rd\ne"), "a\nb\nc\nd\ne");
    EXPECT_EQ(DisplayText("  \r\n\r\n  "), "  \n\n  ");
}

// The scripted responder answers file dialogs in the order the answers were queued. An empty
// answer stands for a cancel and comes back as "". For a save dialog, the suggested path lands in
// the request's folder field.
TEST(MessageDoor, FileDialogsAnswerFromTheScriptAndAreRecorded) {
    ScriptedResponder dialogs;
    dialogs.ExpectFile("/tmp/goods.csv");
    dialogs.ExpectFile(""); // cancelled
    EXPECT_EQ(GetOpenFileName("Загрузка товаров", "/tmp", "Файлы CSV (*.csv)"), "/tmp/goods.csv");
    EXPECT_EQ(GetSaveFileName("Выгрузка продаж", "/tmp/sales.csv"), "");
    ASSERT_EQ(dialogs.FileDialogs().size(), 2u);
    const FileDialogRequest& open = dialogs.FileDialogs()[0];
    EXPECT_EQ(open.mode, FileDialogMode::Open);
    EXPECT_EQ(open.caption, "Загрузка товаров");
    EXPECT_EQ(open.folder, "/tmp");
    EXPECT_EQ(open.filter, "Файлы CSV (*.csv)");
    EXPECT_EQ(dialogs.FileDialogs()[1].mode, FileDialogMode::Save);
    EXPECT_EQ(dialogs.FileDialogs()[1].folder, "/tmp/sales.csv");
}

// The callback draws two pages. The first scripted preview renders to a PDF and reports printing;
// the second renders but reports the preview closed, so ShowPrintPreview returns false. The
// preview captions are recorded in call order.
TEST(MessageDoor, PrintPreviewRendersWhatTheReportDrawsAndTellsWhetherItWasPrinted) {
    TempFolder tmp;
    ScriptedResponder previews;
    previews.ExpectPrintPreview(ScriptedResponder::RenderToPdf(tmp.File("report.pdf"), true));
    previews.ExpectPrintPreview(ScriptedResponder::RenderToPdf(tmp.File("closed.pdf"), false));
    const auto draw = [](QPrinter& printer) {
        QPainter painter(&printer);
        painter.drawText(QPointF(100, 100), "Итого: 10.00");
        printer.newPage();
        painter.drawText(QPointF(100, 100), "Страница 2");
    };
    EXPECT_TRUE(ShowPrintPreview({"Отчет о продажах", draw}));
    EXPECT_FALSE(ShowPrintPreview({"Ценники", draw}));
    EXPECT_EQ(previews.PreviewCaptions(), (std::vector<QString>{"Отчет о продажах", "Ценники"}));
    const QString text = PdfText(tmp.File("report.pdf"));
    EXPECT_TRUE(text.contains("Итого: 10.00")) << text.toStdString();
    EXPECT_TRUE(text.contains("Страница 2")) << text.toStdString();
}

// What every windowed test program has behind the door when no script is installed.
TEST(MessageDoor, AnUnansweredBoxOrDialogFailsTheTestInsteadOfWaiting) {
    // With no script installed, each call adds a nonfatal failure whose message names the box text
    // or dialog title. It then returns the refusing value: false, Rejected or an empty file name.
    EXPECT_NONFATAL_FAILURE(ShowError("Нет соединения с БД"), "Нет соединения с БД");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(AskYesNo("Удалить?")), "no test expected");
    QDialog dialog;
    dialog.setWindowTitle("Оплата");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(RunModal(dialog), QDialog::Rejected), "Оплата");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(GetOpenFileName("Загрузка товаров"), ""), "Загрузка товаров");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(ShowPrintPreview({"Ценники", [](QPrinter&) {}})), "Ценники");
}
