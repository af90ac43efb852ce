// The scale connection dialog, offscreen, against the real simulator.

#include "ScaleSimulator.h"
#include "ScaleTestSupport.h"
#include "scales/uConnectScale.h"
#include "support/ScriptedResponder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace orkal::scales;
using orkal::platform::MessageButton;
using orkal::platform::MessageKind;
using orkal::testing::ScaleSimulator;
using orkal::testing::ScriptedResponder;

namespace {

// Gathers every item text of a combo box in list order, so a whole list can be compared in one
// expectation.
QStringList Items(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// Clears the editable port field first, so the starting port from the settings is replaced, then
// sends real key events, so the dialog's own character filtering applies just as it would for a
// user.
void TypePort(TfmConnectScale& dialog, const QString& text) {
    dialog.cmbScalePort->lineEdit()->clear();
    QTest::keyClicks(dialog.cmbScalePort->lineEdit(), text);
}

// The settings are given as protocol, port, baud rate and time-out, and the last braced list is
// the system's port names.
TEST(ConnectScaleDialog, FieldsAndLimits) {
    ScaleLinkState state;
    TfmConnectScale dialog(state, {2, "COM3", "19200", "100"}, {"ttyUSB0", "ttyS10", "ttyS2"});
    EXPECT_EQ(dialog.windowTitle(), "Подключить весы");
    EXPECT_EQ(Items(dialog.cmbScaleProtocol), (QStringList{"POS2-M", ""}));
    EXPECT_EQ(dialog.cmbScaleProtocol->currentText(), "POS2-M");
    // The system names come back sorted with their numbers compared by value, so ttyS2 comes
    // before ttyS10 whatever order they were passed in.
    EXPECT_EQ(Items(dialog.cmbScalePort), (QStringList{"ttyS2", "ttyS10", "ttyUSB0"}));
    // The stored port stays as the field's text even though it is not one of the listed items.
    EXPECT_EQ(dialog.cmbScalePort->currentText(), "COM3");
    EXPECT_EQ(Items(dialog.cmbScaleBaudRate),
              (QStringList{"4800", "9600", "19200", "38400", "57600", "115200"}));
    EXPECT_EQ(dialog.cmbScaleBaudRate->currentText(), "19200");
    EXPECT_EQ(dialog.edScaleTimeOut->minimum(), 25);
    EXPECT_EQ(dialog.edScaleTimeOut->maximum(), 255);
    EXPECT_EQ(dialog.edScaleTimeOut->value(), 100);
    EXPECT_EQ(dialog.btnConnect->text(), "ПОДКЛЮЧИТЬ");
    EXPECT_EQ(dialog.btnCancel->text(), "ОТМЕНА");
    EXPECT_EQ(dialog.cmbScalePort->lineEdit()->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(dialog.edScaleTimeOut->contextMenuPolicy(), Qt::NoContextMenu);

    // A full path types in; blanks and other characters do not.
    TypePort(dialog, "/dev/pts/7 x;");
    // Typing "/dev/pts/7 x;" leaves "/dev/pts/7x": the blank and the semicolon are dropped, while
    // slashes, letters and digits are kept.
    EXPECT_EQ(dialog.cmbScalePort->currentText(), "/dev/pts/7x");
    // The time-out cannot leave its range.
    auto* timeoutText = dialog.edScaleTimeOut->findChild<QLineEdit*>();
    ASSERT_NE(timeoutText, nullptr);
    EXPECT_EQ(timeoutText->contextMenuPolicy(), Qt::NoContextMenu);
    // Replacing the whole text with "1000" and forcing the spin box to read it must still leave a
    // value no higher than 255.
    timeoutText->selectAll();
    QTest::keyClicks(timeoutText, "1000");
    dialog.edScaleTimeOut->interpretText();
    EXPECT_LE(dialog.edScaleTimeOut->value(), 255);

    // With no protocol and an empty baud rate, neither list has a current item (index -1), and a
    // stored time-out of 7 is raised to the minimum of 25.
    TfmConnectScale none(state, {std::nullopt, "", "", "7"}, {});
    EXPECT_EQ(none.cmbScaleProtocol->currentIndex(), -1);
    EXPECT_EQ(none.cmbScaleBaudRate->currentIndex(), -1);
    EXPECT_EQ(none.edScaleTimeOut->value(), 25);
}

TEST(ConnectScaleDialog, ShowsTheLinkInUseWhenConnected) {
    ScaleSimulator sim;
    ScaleLinkState state;
    orkal::testing::RecordingScaleScreen screen;
    const QString path = QString::fromStdString(sim.DevicePath());
    ASSERT_TRUE(state.Connect({2, path, "57600", "40"}, screen));
    // The lookup answers "COM1" for every name, so the expected values below can only come from
    // the link already in use.
    const auto initial = InitialScaleSettings(state, [](const QString&) { return QString("COM1"); });
    TfmConnectScale dialog(state, initial, {});
    EXPECT_EQ(dialog.cmbScalePort->currentText(), path);
    EXPECT_EQ(dialog.cmbScaleBaudRate->currentText(), "57600");
    EXPECT_EQ(dialog.edScaleTimeOut->value(), 40);
}

// Run shows the dialog and hands it to the scripted callback, which types the simulator's path and
// presses Connect; success closes the dialog with no message box.
TEST(ConnectScaleDialog, ConnectsToTheSimulatorAndCloses) {
    ScaleSimulator sim;
    ScaleLinkState state;
    ScriptedResponder responder;
    responder.ExpectDialog([&](QDialog& d) {
        auto& dialog = static_cast<TfmConnectScale&>(d);
        TypePort(dialog, QString::fromStdString(sim.DevicePath()));
        QTest::mouseClick(dialog.btnConnect, Qt::LeftButton);
        return dialog.result();
    });
    EXPECT_TRUE(TfmConnectScale::Run(state, {2, "", "9600", "25"}, {}));
    EXPECT_TRUE(state.ScaleConnected());
    EXPECT_TRUE(responder.Boxes().empty());
}

// The cases are an empty port, a path that opens but whose port settings cannot be read, a path
// that does not exist, and a simulator that never answers; the last one only fills the result
// label.
TEST(ConnectScaleDialog, FailuresShowCaptionlessErrorBoxesAndKeepTheDialogOpen) {
    ScaleSimulator silent({"--fault", "silence"});
    struct Case {
        QString port;
        const char* box; // none when empty
        const char* result;
    };
    const Case cases[] = {
        {"", "Не указан порт.", ""},
        {"/dev/null", "Ошибка чтения настроек порта.", ""},
        {"/dev/no-such-port",
         "Указанный порт не открылся.\r\nВозможно, такой порт не существует\r\nили занят другим "
         "приложением/устройством.",
         "Нет связи"},
        {QString::fromStdString(silent.DevicePath()), "", "Нет связи (тайм-аут)"},
    };
    ScaleLinkState state;
    for (const auto& c : cases) {
        ScriptedResponder responder;
        // An empty box text means the case expects no message box, so no reply is scripted for it.
        if (*c.box)
            responder.ExpectMessage(MessageButton::Ok);
        TfmConnectScale dialog(state, {2, "", "9600", "25"}, {});
        TypePort(dialog, c.port);
        QTest::mouseClick(dialog.btnConnect, Qt::LeftButton);
        // The dialog's result stays Rejected after each failure, so it is still open for another
        // try.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(dialog.lblConnectResult->text(), c.result);
        if (*c.box) {
            ASSERT_EQ(responder.Boxes().size(), 1u) << c.box;
            EXPECT_EQ(responder.Boxes()[0].kind, MessageKind::Error);
            EXPECT_EQ(responder.Boxes()[0].caption, "");
            EXPECT_EQ(responder.Boxes()[0].text, c.box);
        } else {
            EXPECT_TRUE(responder.Boxes().empty());
        }
        // One state is shared by all the cases, so this also shows that no failure leaves a link
        // behind for the next case.
        EXPECT_FALSE(state.ScaleConnected());
    }
}

// A weight of 1005 g from the simulator reaches the callback as kilograms with three decimals,
// after a leading blank.
TEST(ConnectScaleDialog, TheSettingsCheckFillsItsResultField) {
    ScaleSimulator sim({"--weight", "1005"});
    ScaleLinkState state;
    QString field;
    BoxConnectScreen screen([&](const QString& text) { field = text; });
    EXPECT_TRUE(
        CheckScaleConnection(state, {2, QString::fromStdString(sim.DevicePath()), "9600", "25"}, screen));
    EXPECT_EQ(field, " Есть соединение. Вес 1.005 кг");
    EXPECT_TRUE(state.ScaleConnected());
}

} // namespace
