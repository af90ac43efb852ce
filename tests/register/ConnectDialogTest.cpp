// The connection dialog: its lists and preselection, where it opens, and when it closes.
#include "register/uConnectKKT.h"
#include "support/ScriptedResponder.h"

#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using orkal::kkt::TfmConnectKKT;
using orkal::testing::ScriptedResponder;

namespace {

// A combo box's entries in list order.
QStringList Items(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// "com3" and "COM3" differ only in case, and ttyS/ttyUSB names sit among COM names, to show
// case-blind deduplication, upper-casing and numeric sorting.
const QStringList kPorts{"ttyUSB0", "com3", "COM12", "COM2", "COM3", "ttyS1"};

TEST(ConnectDialog, ShowsThePortsUpperCasedOnceEachAndSortedAndTheSixSpeeds) {
    TfmConnectKKT dialog(kPorts, {}, {});
    EXPECT_EQ(dialog.windowTitle(), "Параметры подключения");
    // Upper-cased, each once, numbers compared by value: COM2, COM3, COM12, then TTYS1 and
    // TTYUSB0.
    EXPECT_EQ(Items(dialog.cmbPort), (QStringList{"COM2", "COM3", "COM12", "TTYS1", "TTYUSB0"}));
    EXPECT_EQ(dialog.cmbPort->maxVisibleItems(), 5);
    EXPECT_FALSE(dialog.cmbPort->isEditable());
    EXPECT_EQ(Items(dialog.cmbBaudRate), (QStringList{"4800", "9600", "19200", "38400", "57600", "115200"}));
    EXPECT_FALSE(dialog.cmbBaudRate->isEditable());
    EXPECT_EQ(dialog.btnConnect->text(), "ПОДКЛЮЧИТЬСЯ");
    EXPECT_EQ(dialog.btnCancel->text(), "ОТМЕНА");
    QStringList captions;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        captions << label->text();
    // Exactly two labels, in this order.
    EXPECT_EQ(captions, (QStringList{"Порт", "Скорость"}));
}

TEST(ConnectDialog, PreselectsTheSettingsThatNameAnEntry) {
    const struct {
        const char* port;
        const char* baud;
        const char* shownPort;
        const char* shownBaud;
    } cases[] = {
        {"COM3", "115200", "COM3", "115200"},
        {"com12", "9600", "COM12", "9600"}, // the list ignores case, as the stored setting may not
        {" COM2 ", "19200 ", "COM2", "19200"},
        {"", "", "", ""},          // no setting: no choice
        {"COM9", "14400", "", ""}, // a port or speed not offered: no choice
    };
    // Preselection trims spaces and ignores case; a port or speed not in the lists leaves that
    // combo with no current text.
    for (const auto& c : cases) {
        TfmConnectKKT dialog(kPorts, {c.port, c.baud}, {});
        EXPECT_EQ(dialog.cmbPort->currentText(), c.shownPort) << c.port;
        EXPECT_EQ(dialog.cmbBaudRate->currentText(), c.shownBaud) << c.baud;
    }
}

TEST(ConnectDialog, OpensAFifthDownAndASixthAcrossTheMainWindow) {
    QMainWindow main;
    main.setGeometry(120, 60, 1200, 900);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const QRect frame = main.frameGeometry();
    TfmConnectKKT dialog(kPorts, {}, {}, &main);
    dialog.show();
    // One sixth of the main frame's width across and one fifth of its height down: for a frame
    // about 1200 by 900, about 200 right and 180 down from its corner.
    EXPECT_EQ(dialog.frameGeometry().topLeft(),
              QPoint(frame.left() + frame.width() / 6, frame.top() + frame.height() / 5));
    dialog.hide();
}

class ConnectDialogRun : public ::testing::Test {
protected:
    // Runs the dialog through the door; `drive` works it while it is open.
    bool Run(const std::function<void(TfmConnectKKT&)>& drive) {
        // The door stands in for the modal loop: it shows the dialog, lets drive work it, and
        // hands back the result Run reports.
        door.ExpectDialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<TfmConnectKKT&>(d);
            d.show();
            drive(dialog);
            const int result = d.result();
            d.hide();
            return result;
        });
        // COM3 and 115200 preselect the lists; each connect attempt is recorded in tries, and the
        // answers queue decides it, failing once the queue is empty.
        return TfmConnectKKT::Run(kPorts, {"COM3", "115200"},
                                  [this](const QString& port, const QString& baud) {
                                      tries << port + "/" + baud;
                                      return answers.empty() ? false : answers.takeFirst();
                                  });
    }

    ScriptedResponder door;
    QList<bool> answers;
    QStringList tries;
};

TEST_F(ConnectDialogRun, StaysOpenWhileConnectingFailsAndClosesWithSuccessWhenItWorks) {
    answers = {false, true};
    const bool connected = Run([](TfmConnectKKT& d) {
        QTest::mouseClick(d.btnConnect, Qt::LeftButton);
        // After a refused attempt the dialog stays open; the second try, with the other port and
        // speed, succeeds and closes it.
        EXPECT_TRUE(d.isVisible()); // the cashier may choose another port or speed
        d.cmbPort->setCurrentText("COM12");
        d.cmbBaudRate->setCurrentText("9600");
        QTest::mouseClick(d.btnConnect, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(connected);
    // Both attempts used the port and speed shown at the time of the click.
    EXPECT_EQ(tries, (QStringList{"COM3/115200", "COM12/9600"}));
}

TEST_F(ConnectDialogRun, CancelAndEscapeCloseWithoutResultAndWithoutConnecting) {
    // Cancel, Escape on the port list, and Escape after a refused attempt must each return false;
    // only the third calls the connect function, once.
    const std::function<void(TfmConnectKKT&)> ways[] = {
        [](TfmConnectKKT& d) { QTest::mouseClick(d.btnCancel, Qt::LeftButton); },
        [](TfmConnectKKT& d) { QTest::keyClick(d.cmbPort, Qt::Key_Escape); },
        [](TfmConnectKKT& d) {
            QTest::mouseClick(d.btnConnect, Qt::LeftButton); // refused first
            QTest::keyClick(&d, Qt::Key_Escape);
        },
    };
    for (size_t i = 0; i < std::size(ways); ++i) {
        SCOPED_TRACE(i);
        tries.clear();
        answers = {false};
        EXPECT_FALSE(Run([&](TfmConnectKKT& d) {
            ways[i](d);
            EXPECT_FALSE(d.isVisible());
        }));
        EXPECT_EQ(tries.size(), i == 2 ? 1 : 0);
    }
}

} // namespace
