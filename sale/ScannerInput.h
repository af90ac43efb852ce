#pragma once

#include "platform/KeyboardLayout.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace orkal::sale {

// Tells a keyboard-emulating scanner from a person by timing. Every typed character goes into two
// buffers: as typed, and as the same key would type it on the Latin layout (a scanner under the
// Russian layout still sends the keys of a Latin barcode). Characters that keep coming less than
// kGapMs apart and end with Enter are a scan; after a pause of kGapMs they were typed by hand and
// go into the entry line. Time is given by the caller, in milliseconds of a steady clock.
class ScannerInput {
public:
    static constexpr std::int64_t kGapMs = 100;

    void Typed(QChar character, platform::KeyboardLayout layout, std::int64_t nowMs);

    // Once kGapMs have passed since the last character: the entry line with the typed characters
    // (trimmed) fed into it, and both buffers emptied; otherwise nothing.
    std::optional<QString> Idle(std::int64_t nowMs, const QString& entryLine);

    // Enter while characters are still coming: the scan, in Latin characters, and both buffers
    // emptied; the key belongs to the scan. Otherwise nothing: a plain Enter.
    std::optional<QString> Enter(std::int64_t nowMs);

    bool Collecting() const { return m_collecting; }
    const QString& TypedText() const { return m_typed; }
    const QString& LatinText() const { return m_latin; }
    std::int64_t LastTypedMs() const { return m_lastMs; }

private:
    void Clear();

    QString m_typed;
    QString m_latin;
    bool m_collecting = false;
    std::int64_t m_lastMs = 0;
};

} // namespace orkal::sale
