#pragma once

#include <QFlags>
#include <QString>
#include <functional>

class QDialog;
class QPrinter;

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

enum class FileDialogMode { Open, Save };

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Open;
    QString caption;
    QString folder; // where the dialog starts; may name a file
    QString filter; // "Файлы CSV (*.csv);;Все файлы (*)"
};

struct PrintPreviewRequest {
    QString caption;
    std::function<void(QPrinter&)> render; // draws every page on the printer it is given
    int zoomPercent = 0;                   // 0: the preview fits the page to its window
};

// Answers every message box, modal dialog, file dialog and print preview of the program.
// Production shows real windows; tests install a scripted responder.
class MessageResponder {
public:
    virtual ~MessageResponder() = default;
    virtual MessageButton ShowMessage(const MessageRequest& request) = 0;
    // Runs a dialog modally and returns its result code.
    virtual int RunModal(QDialog& dialog) = 0;
    // The chosen file's path; empty when the dialog was cancelled.
    virtual QString ChooseFile(const FileDialogRequest& request) = 0;
    // True when the preview was printed, false when it was closed without.
    virtual bool ShowPrintPreview(const PrintPreviewRequest& request) = 0;
};

// The one door: no code shows a QMessageBox, a QFileDialog or a QPrintPreviewDialog, nor calls
// QDialog::exec(), itself.
MessageButton ShowMessage(const MessageRequest& request);
int RunModal(QDialog& dialog);
QString ChooseFile(const FileDialogRequest& request);
bool ShowPrintPreview(const PrintPreviewRequest& request);

// An existing file to read; empty when cancelled.
QString GetOpenFileName(const QString& caption, const QString& folder = {}, const QString& filter = {});
// A file to write (the dialog asks before replacing one); empty when cancelled.
QString GetSaveFileName(const QString& caption, const QString& folder = {}, const QString& filter = {});

void ShowError(const QString& text, const QString& caption = {});
void ShowWarning(const QString& text, const QString& caption = {});
void ShowInformation(const QString& text, const QString& caption = {});
// Yes/No with No preselected; true only for Yes.
bool AskYesNo(const QString& text, const QString& caption = {});
// Yes/No/Cancel with the given button preselected (No or Cancel); true only for Yes.
bool AskYesNoCancel(const QString& text, MessageButton preselected, const QString& caption = {});

// Replaces the responder; nullptr restores the one that shows real windows. Returns the previous one.
MessageResponder* SetMessageResponder(MessageResponder* responder);

// Text as a window shows it: "\r\n" and "\n\r" pairs become one line break.
QString DisplayText(const QString& text);

} // namespace orkal::platform

Q_DECLARE_OPERATORS_FOR_FLAGS(orkal::platform::MessageButtons)
