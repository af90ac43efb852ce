#pragma once

#include <QFlags>
#include <QString>
#include <functional>

class QDialog;

namespace orkal::platform {

enum class MessageKind { Error, Warning, Question, Information };

enum class MessageButton { None = 0x0, Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8 };
Q_DECLARE_FLAGS(MessageButtons, MessageButton)

struct MessageRequest {
    MessageKind kind = MessageKind::Information;
    QString caption; // the system's boxes mostly have none
    QString text;    // shown as given; "\r\n" becomes a line break
    MessageButtons buttons = MessageButton::Ok;
    MessageButton defaultButton = MessageButton::Ok;
};

// Answers every message box and modal dialog of the program. Production shows real windows;
// tests install a scripted responder.
class MessageResponder {
public:
    virtual ~MessageResponder() = default;
    virtual MessageButton ShowMessage(const MessageRequest& request) = 0;
    // Runs a dialog modally and returns its result code.
    virtual int RunModal(QDialog& dialog) = 0;
};

// The one door: no code shows a QMessageBox or calls QDialog::exec() itself.
MessageButton ShowMessage(const MessageRequest& request);
int RunModal(QDialog& dialog);

void ShowError(const QString& text, const QString& caption = {});
void ShowWarning(const QString& text, const QString& caption = {});
void ShowInformation(const QString& text, const QString& caption = {});
// Yes/No with No preselected; true only for Yes.
bool AskYesNo(const QString& text, const QString& caption = {});

// Replaces the responder; nullptr restores the one that shows real windows. Returns the previous one.
MessageResponder* SetMessageResponder(MessageResponder* responder);

// Text as a window shows it: "\r\n" and "\n\r" pairs become one line break.
QString DisplayText(const QString& text);

} // namespace orkal::platform

Q_DECLARE_OPERATORS_FOR_FLAGS(orkal::platform::MessageButtons)
