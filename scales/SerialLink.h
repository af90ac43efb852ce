#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace orkal::scales {

// A serial port as the scale exchange uses it: each step can fail on its own, so the caller can
// tell the cashier which one did.
class SerialLink {
public:
    virtual ~SerialLink() = default;
    // Opens the device for reading and writing, taken for this program alone: false when it does
    // not exist, cannot be opened or another program holds it.
    virtual bool Open(const QString& device) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // The line settings as the device has them (fails on anything that is not a serial line).
    virtual bool ReadLineSettings() = 0;
    // 8 data bits, no parity, one stop bit, raw bytes at this speed.
    virtual bool WriteLineSettings(int baudRate) = 0;
    virtual bool ReadTimeouts() = 0;
    // Longest gap in ms allowed between two bytes of one read.
    virtual bool WriteTimeouts(int intervalMs) = 0;
    // Drops whatever waits in both directions.
    virtual bool Purge() = 0;
    virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;
    // Waits until at least count bytes wait to be read or timeoutMs has passed; returns how many
    // wait (at least count on success), or -1 when the port failed.
    virtual int WaitForBytes(std::size_t count, int timeoutMs) = 0;
    // Takes exactly size waiting bytes; false when fewer wait or the port failed.
    virtual bool Read(std::uint8_t* data, std::size_t size) = 0;
};

// The system's serial line through termios: raw mode, the advisory lock other programs honour,
// reads bounded by poll(2).
std::unique_ptr<SerialLink> MakeTermiosLink();

// The termios constant of a listed speed; 0 for anything else.
unsigned BaudConstant(int baudRate);

// The device file of a port name: a path stays as typed, a kernel name ("ttyUSB0") is looked up
// in /dev, and a name from old settings "COMn" means the n-th UART, /dev/ttyS(n-1).
QString ScaleDevicePath(const QString& port);

} // namespace orkal::scales
