/*
 * Routes every message box, modal dialog, file dialog and print preview through one replaceable
 * responder held in g_responder. By default that is WindowResponder, which shows real Qt windows
 * parented to the active window; SetMessageResponder can swap in another and later restore it. The
 * public functions only forward to the current responder. The convenience wrappers such as
 * ShowError and AskYesNo fill in the message kind, the buttons and the preselected button. Message
 * text passes through DisplayText, so any mix of CR and LF line ends shows as plain line breaks.
 */
#include "platform/MessageBoxes.h"

#include "platform/DeliberateKeys.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>

namespace orkal::platform {
namespace {

// Information breaks out of the switch to the final return, so any value outside the four listed
// kinds also gets the Information icon.
QMessageBox::Icon IconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Question:
        return QMessageBox::Question;
    case MessageKind::Information:
        break;
    }
    return QMessageBox::Information;
}

struct ButtonMap {
    MessageButton ours;
    QMessageBox::StandardButton qt;
};
// The order of this table sets the order in which buttons are added to the box and the order used
// to map a clicked button back.
constexpr ButtonMap kButtons[] = {{MessageButton::Ok, QMessageBox::Ok},
                                  {MessageButton::Cancel, QMessageBox::Cancel},
                                  {MessageButton::Yes, QMessageBox::Yes},
                                  {MessageButton::No, QMessageBox::No}};

class WindowResponder final : public MessageResponder {
public:
    // A button is added only when its flag is set in request.buttons. If defaultButton is not
    // among those flags, no default button is set at all.
    MessageButton ShowMessage(const MessageRequest& request) override {
        QMessageBox box(IconOf(request.kind), request.caption, DisplayText(request.text),
                        QMessageBox::NoButton, QApplication::activeWindow());
        for (const auto& b : kButtons) {
            if (request.buttons.testFlag(b.ours)) {
                QAbstractButton* button = box.addButton(b.qt);
                // Yes, No and Cancel get Russian captions; Ok keeps Qt's own text.
                if (b.ours == MessageButton::Yes)
                    button->setText("Да");
                else if (b.ours == MessageButton::No)
                    button->setText("Нет");
                else if (b.ours == MessageButton::Cancel)
                    button->setText("Отмена");
                if (b.ours == request.defaultButton)
                    box.setDefaultButton(b.qt);
            }
        }
        DeliberateKeys guard(&box);
        // exec returns the clicked standard button's value. It is mapped back through the table,
        // and any result that matches no entry gives None.
        const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
        for (const auto& b : kButtons)
            if (b.qt == clicked)
                return b.ours;
        return MessageButton::None;
    }

    int RunModal(QDialog& dialog) override { return dialog.exec(); }

    QString ChooseFile(const FileDialogRequest& request) override {
        QWidget* parent = QApplication::activeWindow();
        // Qt's static dialogs return an empty string when the user cancels, which is the contract
        // ChooseFile passes on.
        return request.mode == FileDialogMode::Open
                   ? QFileDialog::getOpenFileName(parent, request.caption, request.folder, request.filter)
                   : QFileDialog::getSaveFileName(parent, request.caption, request.folder, request.filter);
    }

    bool ShowPrintPreview(const PrintPreviewRequest& request) override {
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
        dialog.setWindowTitle(request.caption);
        // Zoom is changed only for a positive percentage. If the preview widget cannot be found
        // inside the dialog, the dialog keeps its default fit-to-window zoom.
        if (request.zoomPercent > 0) {
            if (auto* view = dialog.findChild<QPrintPreviewWidget*>()) {
                view->setZoomMode(QPrintPreviewWidget::CustomZoom);
                view->setZoomFactor(request.zoomPercent / 100.0);
            }
        }
        // Capturing request by reference holds because exec below blocks until the dialog closes,
        // all within this call.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&request](QPrinter* target) { request.render(*target); });
        return dialog.exec() == QDialog::Accepted; // the dialog accepts after printing
    }
};

WindowResponder g_windowResponder;
// Never null: SetMessageResponder maps nullptr back to the window responder.
MessageResponder* g_responder = &g_windowResponder;

} // namespace

// The pairs must be replaced before lone CRs; otherwise "\r\n" would become two breaks. Example:
// "a\r\nb\n\rc\rd" becomes "a\nb\nc\nd".
QString DisplayText(const QString& text) {
    QString out = text;
    out.replace("\r\n", "\n");
    out.replace("\n\r", "\n");
    out.replace('\r', '\n');
    return out;
}

MessageButton ShowMessage(const MessageRequest& request) {
    return g_responder->ShowMessage(request);
}

int RunModal(QDialog& dialog) {
    return g_responder->RunModal(dialog);
}

QString ChooseFile(const FileDialogRequest& request) {
    return g_responder->ChooseFile(request);
}

bool ShowPrintPreview(const PrintPreviewRequest& request) {
    return g_responder->ShowPrintPreview(request);
}

QString GetOpenFileName(const QString& caption, const QString& folder, const QString& filter) {
    return ChooseFile({FileDialogMode::Open, caption, folder, filter});
}

QString GetSaveFileName(const QString& caption, const QString& folder, const QString& filter) {
    return ChooseFile({FileDialogMode::Save, caption, folder, filter});
}

void ShowError(const QString& text, const QString& caption) {
    ShowMessage({MessageKind::Error, caption, text, MessageButton::Ok, MessageButton::Ok});
}

void ShowWarning(const QString& text, const QString& caption) {
    ShowMessage({MessageKind::Warning, caption, text, MessageButton::Ok, MessageButton::Ok});
}

void ShowInformation(const QString& text, const QString& caption) {
    ShowMessage({MessageKind::Information, caption, text, MessageButton::Ok, MessageButton::Ok});
}

bool AskYesNo(const QString& text, const QString& caption) {
    return ShowMessage({MessageKind::Question, caption, text, MessageButton::Yes | MessageButton::No,
                        MessageButton::No}) == MessageButton::Yes;
}

// No and Cancel both give false, so a caller that must tell them apart has to call ShowMessage
// directly.
bool AskYesNoCancel(const QString& text, MessageButton preselected, const QString& caption) {
    return ShowMessage({MessageKind::Question, caption, text,
                        MessageButton::Yes | MessageButton::No | MessageButton::Cancel, preselected}) ==
           MessageButton::Yes;
}

// Returns nullptr while the window responder is active, so passing the result back restores the
// earlier state. Example: SetMessageResponder(&fake) returns nullptr, and a later
// SetMessageResponder(nullptr) returns &fake.
MessageResponder* SetMessageResponder(MessageResponder* responder) {
    MessageResponder* previous = g_responder == &g_windowResponder ? nullptr : g_responder;
    g_responder = responder ? responder : &g_windowResponder;
    return previous;
}

} // namespace orkal::platform
