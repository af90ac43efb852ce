#pragma once

#include "platform/MessageBoxes.h"

#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace orkal::testing {

// Answers message boxes, modal dialogs, file dialogs and print previews from a script and records
// every one shown. One that the script did not expect fails the running test.
class ScriptedResponder final : public platform::MessageResponder {
public:
    struct Box {
        platform::MessageKind kind;
        QString caption;
        QString text;
    };
    using DialogScript = std::function<int(QDialog&)>;
    using PreviewScript = std::function<bool(const platform::PrintPreviewRequest&)>;

    ScriptedResponder();           // installs itself
    ~ScriptedResponder() override; // restores the previous responder; fails on unused answers

    void ExpectMessage(platform::MessageButton answer);
    void ExpectDialog(DialogScript script);
    // Answers the next file dialog with this path; an empty one cancels it.
    void ExpectFile(const QString& path);
    void ExpectPrintPreview(PreviewScript script);
    // A preview script: renders the pages into a PDF file to read back, then prints or closes.
    static PreviewScript RenderToPdf(const QString& path, bool printed = true);

    const std::vector<Box>& Boxes() const { return m_boxes; }
    const std::vector<platform::FileDialogRequest>& FileDialogs() const { return m_fileDialogs; }
    const std::vector<QString>& PreviewCaptions() const { return m_previews; }
    const std::vector<int>& PreviewZooms() const { return m_previewZooms; }
    void ClearRecord();

    platform::MessageButton ShowMessage(const platform::MessageRequest& request) override;
    int RunModal(QDialog& dialog) override;
    QString ChooseFile(const platform::FileDialogRequest& request) override;
    bool ShowPrintPreview(const platform::PrintPreviewRequest& request) override;

private:
    platform::MessageResponder* m_previous = nullptr;
    std::deque<platform::MessageButton> m_answers;
    std::deque<DialogScript> m_dialogs;
    std::deque<QString> m_files;
    std::deque<PreviewScript> m_previewScripts;
    std::vector<Box> m_boxes;
    std::vector<platform::FileDialogRequest> m_fileDialogs;
    std::vector<QString> m_previews;
    std::vector<int> m_previewZooms;
};

} // namespace orkal::testing
