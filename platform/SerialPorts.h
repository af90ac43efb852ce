#pragma once

#include <QString>
#include <QStringList>

namespace orkal::platform {

// The serial ports a register may hang on, named as the kernel names them ("ttyS0", "ttyUSB0",
// "ttyACM0"); the driver resolves a name in its own device folder.

// Ports present in deviceFolder: ttyS* that answer as a real UART (the kernel makes ttyS0..31
// whether or not a chip is behind them), and every ttyUSB* and ttyACM* character device.
QStringList SerialPortNames(const QString& deviceFolder = QStringLiteral("/dev"));

// Names the driver knows without a device file of their own (the simulated register's port):
// dataFolder/orkal.conf [Register] ExtraPorts, a comma-separated list; "COM3" when not set.
QStringList ConfiguredExtraPorts(const QString& dataFolder);

// Both lists, each name once (letter case ignored), sorted.
QStringList SerialPorts(const QString& dataFolder, const QString& deviceFolder = QStringLiteral("/dev"));

// Sorted without regard to case, numbers by value: ttyS2 before ttyS10.
QStringList SortedPortNames(QStringList names);

// The speeds the program offers for a serial line (the register's and the scale's lists).
const QStringList& SerialBaudRates();

// The characters a port name or a device path typed by hand may hold, as a pattern for a
// validator; and whether a whole text keeps to it.
QString PortNameCharacters();
bool IsPortNameText(const QString& text);

} // namespace orkal::platform
