/*
 * Collects the serial port names a register may use. It scans a device folder for ttyS, ttyUSB and
 * ttyACM character devices, and probes each ttyS node with TIOCGSERIAL so only nodes backed by a
 * UART are kept. It then merges the extra names configured in the data folder's orkal.conf. Every
 * list is sorted by case-folded prefix and then by numeric suffix. The file also holds the fixed
 * baud-rate list and the character pattern for port names typed by hand.
 */
#include "platform/SerialPorts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orkal::platform {

namespace {

// stat follows symbolic links, so a link that points to a character device also counts.
bool IsCharacterDevice(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

// A ttyS node with no UART behind it opens but reports the port type as unknown; a node that is
// no serial port at all (a pseudo-terminal, say) refuses the request.
bool IsRealUart(const QString& path) {
    // O_NONBLOCK keeps open from waiting on modem lines, and O_NOCTTY keeps the port from becoming
    // this process's controlling terminal.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    serial_struct info{};
    const bool uart = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return uart;
}

// Splits "ttyUSB12" into "ttyusb" and 12 for ordering.
struct SortKey {
    QString text;
    qulonglong number = 0;
    bool hasNumber = false;
};

// The lazy prefix leaves all trailing digits to the second group. Example: "ttyUSB12" gives text
// "ttyusb" and number 12; "COM03" gives "com" and 3.
SortKey KeyOf(const QString& name) {
    static const QRegularExpression trailingDigits(QStringLiteral("^(.*?)(\\d+)$"));
    const auto m = trailingDigits.match(name);
    // Up to 18 digits always fit in qulonglong. A longer suffix is treated as text only, so it
    // cannot overflow.
    if (!m.hasMatch() || m.capturedLength(2) > 18)
        return {name.toCaseFolded(), 0, false};
    return {m.captured(1).toCaseFolded(), m.captured(2).toULongLong(), true};
}

} // namespace

QStringList SerialPortNames(const QString& deviceFolder) {
    static const QRegularExpression uartName(QStringLiteral("^ttyS\\d+$"));
    static const QRegularExpression usbName(QStringLiteral("^tty(USB|ACM)\\d+$"));
    const QDir dir(deviceFolder);
    QStringList names;
    for (const QString& name :
         dir.entryList({"ttyS*", "ttyUSB*", "ttyACM*"}, QDir::AllEntries | QDir::System)) {
        const QString path = dir.filePath(name);
        if (!IsCharacterDevice(path))
            continue;
        // The regexes demand digits only after the prefix, which drops names like "ttySAC0" that
        // the glob let through. Only ttyS names pay for the open-and-probe.
        if (usbName.match(name).hasMatch() || (uartName.match(name).hasMatch() && IsRealUart(path)))
            names << name;
    }
    return SortedPortNames(names);
}

QStringList ConfiguredExtraPorts(const QString& dataFolder) {
    QSettings conf(QDir(dataFolder).filePath("orkal.conf"), QSettings::IniFormat);
    // QSettings reads an unquoted "a, b" as a list and a single name as a string.
    const QStringList raw = conf.value("Register/ExtraPorts", QStringList{"COM3"}).toStringList();
    QStringList names;
    // Each item is split on commas again, so a quoted "a, b" read as a single string still yields
    // two names.
    for (const QString& item : raw)
        for (const QString& part : item.split(',', Qt::SkipEmptyParts))
            if (const QString name = part.trimmed(); !name.isEmpty())
                names << name;
    return names;
}

QStringList SerialPorts(const QString& dataFolder, const QString& deviceFolder) {
    QStringList all = SerialPortNames(deviceFolder);
    // A configured name that differs only in letter case from a found device is skipped, so the
    // kernel's spelling is kept.
    for (const QString& extra : ConfiguredExtraPorts(dataFolder))
        if (!all.contains(extra, Qt::CaseInsensitive))
            all << extra;
    return SortedPortNames(all);
}

QStringList SortedPortNames(QStringList names) {
    // stable_sort keeps the input order for names with equal keys, such as "ttyS2" and "ttyS02".
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const SortKey ka = KeyOf(a), kb = KeyOf(b);
        if (const int c = ka.text.compare(kb.text); c != 0)
            return c < 0;
        // A name without a number sorts before the same text with one: "COM" before "COM1".
        if (ka.hasNumber != kb.hasNumber)
            return !ka.hasNumber;
        return ka.number < kb.number;
    });
    return names;
}

const QStringList& SerialBaudRates() {
    static const QStringList rates{"4800", "9600", "19200", "38400", "57600", "115200"};
    return rates;
}

QString PortNameCharacters() {
    return QStringLiteral("[A-Za-z0-9_./-]*");
}

bool IsPortNameText(const QString& text) {
    // anchoredPattern makes the whole text match. Because the pattern uses "*", an empty text
    // passes too.
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(PortNameCharacters()));
    return whole.match(text).hasMatch();
}

} // namespace orkal::platform
