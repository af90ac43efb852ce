// The port list: device nodes in a folder standing in for /dev (links to a pseudo-terminal, which
// is a character device but no UART), the configured names, and their order.
#include "platform/SerialPorts.h"

#include "support/TempFolder.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

using namespace orkal::platform;
using orkal::testing::TempFolder;

namespace {

// The master end of a pseudo-terminal; its slave is the device the links point at.
class PseudoTerminal {
public:
    PseudoTerminal() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_slave = QString::fromLocal8Bit(::ptsname(m_master));
    }
    ~PseudoTerminal() {
        if (m_master >= 0)
            ::close(m_master);
    }
    const QString& Slave() const { return m_slave; }

private:
    int m_master = -1;
    QString m_slave;
};

class FakeDevices : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(pty.Slave().isEmpty()); }

    void Device(const QString& name) {
        ASSERT_TRUE(QFile::link(pty.Slave(), tmp.File(name))) << name.toStdString();
    }
    void PlainFile(const QString& name) {
        QFile f(tmp.File(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void Conf(const QByteArray& text) {
        QFile f(conf.File("orkal.conf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    PseudoTerminal pty;
    TempFolder tmp;  // the device folder
    TempFolder conf; // the data folder
};

TEST_F(FakeDevices, ListsUsbAndAcmDevicesInNumberOrderAndNothingElse) {
    for (const char* name :
         {"ttyUSB10", "ttyUSB2", "ttyUSB0", "ttyACM0", "ttyS3", "tty5", "ttyUSBx", "ttyAMA0"})
        Device(name);
    PlainFile("ttyUSB7"); // not a device
    PlainFile("ttyACM9");
    EXPECT_EQ(SerialPortNames(tmp.Path()), (QStringList{"ttyACM0", "ttyUSB0", "ttyUSB2", "ttyUSB10"}));
}

TEST_F(FakeDevices, TtySThatIsNoUartIsLeftOut) {
    Device("ttyS0"); // a pseudo-terminal refuses the serial-port query
    Device("ttyUSB0");
    EXPECT_EQ(SerialPortNames(tmp.Path()), QStringList{"ttyUSB0"});
}

TEST(SerialPortList, MissingOrEmptyFolderGivesNoPorts) {
    TempFolder tmp;
    EXPECT_TRUE(SerialPortNames(tmp.Path()).isEmpty());
    EXPECT_TRUE(SerialPortNames(tmp.File("absent")).isEmpty());
}

TEST_F(FakeDevices, ConfiguredNamesJoinTheDevicesOnceEachAndSorted) {
    Device("ttyUSB1");
    Device("ttyACM0");
    Conf("[Register]\nExtraPorts=COM4, ttyusb1, COM12, COM4\n");
    EXPECT_EQ(SerialPorts(conf.Path(), tmp.Path()), (QStringList{"COM4", "COM12", "ttyACM0", "ttyUSB1"}));
}

TEST(SerialPortList, ConfiguredExtraPorts) {
    const struct {
        const char* conf; // nullptr: no orkal.conf at all
        QStringList expected;
    } cases[] = {
        {nullptr, {"COM3"}},                         // the simulated register's port
        {"[Database]\nUser=SYSDBA\n", {"COM3"}},     // file without the key
        {"[Register]\nExtraPorts=\n", {}},           // switched off
        {"[Register]\nExtraPorts=com5\n", {"com5"}}, // kept as written
        {"[Register]\nExtraPorts=COM5, COM7 ,,\n", {"COM5", "COM7"}},
        {"[Register]\nExtraPorts=\"COM1,COM2\"\n", {"COM1", "COM2"}}, // quoted: one string
    };
    for (const auto& c : cases) {
        TempFolder tmp;
        if (c.conf) {
            QFile f(tmp.File("orkal.conf"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.conf);
        }
        EXPECT_EQ(ConfiguredExtraPorts(tmp.Path()), c.expected) << (c.conf ? c.conf : "no file");
    }
}

TEST(SerialPortList, SortIgnoresCaseAndComparesNumbersByValue) {
    const struct {
        QStringList in, out;
    } cases[] = {
        {{"COM10", "COM2", "COM1"}, {"COM1", "COM2", "COM10"}},
        {{"ttyUSB0", "COM3", "ttyACM1", "com2"}, {"com2", "COM3", "ttyACM1", "ttyUSB0"}},
        {{"ttyS1", "ttyS", "ttyS01"}, {"ttyS", "ttyS1", "ttyS01"}}, // equal numbers keep their order
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SortedPortNames(c.in), c.out) << c.in.join(',').toStdString();
}

} // namespace
