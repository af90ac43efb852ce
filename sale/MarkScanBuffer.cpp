/*
 * Collects a DataMatrix scan typed by a keyboard-emulating scanner twice over: as typed, and
 * mapped to the Latin layout. Take hands over the Latin text and empties both buffers.
 */
#include "sale/MarkScanBuffer.h"

#include "marking/CyrToLatLayout.h"

namespace orkal::sale {

QChar LatinKey(QChar typed, platform::KeyboardLayout layout) {
    switch (layout) {
    case platform::KeyboardLayout::Latin:
        return typed;
    case platform::KeyboardLayout::Cyrillic:
        // A Cyrillic key that CyrToLat maps to 0 yields a null character, so it is left out of the
        // Latin text.
        if (const char latin = marking::CyrToLat(typed.unicode()); latin != 0)
            return QChar::fromLatin1(latin);
        return {};
    case platform::KeyboardLayout::Other:
        break;
    }
    return {};
}

void MarkScanBuffer::Typed(QChar character, platform::KeyboardLayout layout) {
    // Set even for backspace, so any key, dropped or kept, counts as scan activity.
    m_pending = true;
    if (character == QChar(8))
        return;
    m_typed += character;
    // A key with no Latin character goes only into the typed text, so the two texts can differ in
    // length.
    if (const QChar latin = LatinKey(character, layout); !latin.isNull())
        m_latin += latin;
}

QString MarkScanBuffer::Take() {
    QString scan = m_latin;
    m_typed.clear();
    m_latin.clear();
    m_pending = false;
    return scan;
}

} // namespace orkal::sale
