/*
 * Gives windowed tests a message responder that fails the running test on every message box, modal
 * dialog, file dialog or print preview. It answers each one as closed: None, Rejected, an empty
 * path or false. InstallFailFastResponder puts one process-wide instance in place.
 */
#include "support/FailFastResponder.h"

#include "platform/MessageBoxes.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace orkal::testing {

namespace {

class FailFastResponder final : public platform::MessageResponder {
public:
    platform::MessageButton ShowMessage(const platform::MessageRequest& request) override {
        ADD_FAILURE() << "Message box no test expected: caption \"" << request.caption.toStdString()
                      << "\", text \"" << request.text.toStdString() << "\"";
        return platform::MessageButton::None;
    }

    int RunModal(QDialog& dialog) override {
        ADD_FAILURE() << "Modal dialog no test expected: " << dialog.metaObject()->className() << " \""
                      << dialog.windowTitle().toStdString() << "\"";
        return QDialog::Rejected;
    }

    QString ChooseFile(const platform::FileDialogRequest& request) override {
        ADD_FAILURE() << "File dialog no test expected: \"" << request.caption.toStdString() << "\"";
        return {};
    }

    bool ShowPrintPreview(const platform::PrintPreviewRequest& request) override {
        ADD_FAILURE() << "Print preview no test expected: \"" << request.caption.toStdString() << "\"";
        return false;
    }
};

} // namespace

void InstallFailFastResponder() {
    // Static, so the instance outlives every test and the platform layer's pointer to it stays
    // valid, including after a ScriptedResponder hands it back.
    static FailFastResponder responder;
    platform::SetMessageResponder(&responder);
}

} // namespace orkal::testing
