#pragma once

#include "platform/KeyboardLayout.h"

#include <QString>

namespace orkal::sale {

// The character the same key types on the Latin layout: itself on the Latin layout, the key's
// Latin character under the Russian one, nothing (a null character) under any other layout or for
// a key without one.
QChar LatinKey(QChar typed, platform::KeyboardLayout layout);

// The keys of a DataMatrix scan as the scan dialogs collect them: as typed, and as the same keys
// type on the Latin layout. Under the Russian layout a keyboard-emulating scanner sends Cyrillic
// letters for the code's Latin ones; under any other layout nothing is converted.
class MarkScanBuffer {
public:
    // The end of a scan is this long after its last key.
    static constexpr int kQuietMs = 100;

    // Backspace is ignored; the group separator a scanner sends is kept on the Latin layout.
    void Typed(QChar character, platform::KeyboardLayout layout);
    bool Pending() const { return m_pending; }
    // The scan in Latin characters; both texts are emptied.
    QString Take();
    const QString& TypedText() const { return m_typed; }
    const QString& LatinText() const { return m_latin; }

private:
    QString m_typed;
    QString m_latin;
    bool m_pending = false;
};

} // namespace orkal::sale
