/*
 * Queues scripted answers per kind of request and hands them out first in, first out: ShowMessage,
 * RunModal, ChooseFile and ShowPrintPreview each pop the front of their own deque. Message boxes,
 * file dialogs and previews are also recorded for the test to read. ClearRecord empties those
 * records but leaves the queued answers. Construction installs the responder, and destruction
 * restores the one it replaced and checks that every queued answer was used.
 */
#include "support/ScriptedResponder.h"

#include <QDialog>
#include <QPrinter>
#include <gtest/gtest.h>

namespace orkal::testing {

ScriptedResponder::ScriptedResponder() {
    // SetMessageResponder hands back the responder it replaces, so nested responders unwind in
    // reverse order.
    m_previous = platform::SetMessageResponder(this);
}

ScriptedResponder::~ScriptedResponder() {
    platform::SetMessageResponder(m_previous);
    // Each queue is checked on its own; a leftover entry means the code showed fewer of that kind
    // than the script expected.
    EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " scripted message answer(s) were never asked for";
    EXPECT_TRUE(m_dialogs.empty()) << m_dialogs.size() << " scripted dialog(s) were never run";
    EXPECT_TRUE(m_files.empty()) << m_files.size() << " scripted file dialog(s) were never shown";
    EXPECT_TRUE(m_previewScripts.empty())
        << m_previewScripts.size() << " scripted preview(s) were never shown";
}

void ScriptedResponder::ExpectMessage(platform::MessageButton answer) {
    m_answers.push_back(answer);
}

void ScriptedResponder::ExpectDialog(DialogScript script) {
    m_dialogs.push_back(std::move(script));
}

void ScriptedResponder::ExpectFile(const QString& path) {
    m_files.push_back(path);
}

void ScriptedResponder::ExpectPrintPreview(PreviewScript script) {
    m_previewScripts.push_back(std::move(script));
}

ScriptedResponder::PreviewScript ScriptedResponder::RenderToPdf(const QString& path, bool printed) {
    return [path, printed](const platform::PrintPreviewRequest& request) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // The pages are drawn into the PDF printer; the returned flag stands for printing or
        // closing.
        request.render(printer);
        return printed;
    };
}

void ScriptedResponder::ClearRecord() {
    m_boxes.clear();
    m_fileDialogs.clear();
    m_previews.clear();
    m_previewZooms.clear();
}

platform::MessageButton ScriptedResponder::ShowMessage(const platform::MessageRequest& request) {
    // Recorded before the answer is looked up, so an unexpected box still appears in Boxes().
    m_boxes.push_back({request.kind, request.caption, request.text});
    if (m_answers.empty()) {
        ADD_FAILURE() << "Unexpected message box: " << request.text.toStdString();
        return platform::MessageButton::None;
    }
    const auto answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

int ScriptedResponder::RunModal(QDialog& dialog) {
    if (m_dialogs.empty()) {
        ADD_FAILURE() << "Unexpected modal dialog: " << dialog.metaObject()->className();
        return QDialog::Rejected;
    }
    // The script is moved out and popped before it runs, so a script that opens another dialog
    // finds the next script at the front.
    auto script = std::move(m_dialogs.front());
    m_dialogs.pop_front();
    return script(dialog);
}

QString ScriptedResponder::ChooseFile(const platform::FileDialogRequest& request) {
    m_fileDialogs.push_back(request);
    if (m_files.empty()) {
        ADD_FAILURE() << "Unexpected file dialog: " << request.caption.toStdString();
        return {};
    }
    const QString path = m_files.front();
    m_files.pop_front();
    return path;
}

bool ScriptedResponder::ShowPrintPreview(const platform::PrintPreviewRequest& request) {
    m_previews.push_back(request.caption);
    m_previewZooms.push_back(request.zoomPercent);
    if (m_previewScripts.empty()) {
        ADD_FAILURE() << "Unexpected print preview: " << request.caption.toStdString();
        return false;
    }
    auto script = std::move(m_previewScripts.front());
    m_previewScripts.pop_front();
    return script(request);
}

} // namespace orkal::testing
