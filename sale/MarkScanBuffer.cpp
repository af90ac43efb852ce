#include "sale/MarkScanBuffer.h"

#include "marking/CyrToLatLayout.h"

namespace orkal::sale {

void MarkScanBuffer::Typed(QChar character, platform::KeyboardLayout layout) {
    m_pending = true;
    if (character == QChar(8))
        return;
    m_typed += character;
    switch (layout) {
    case platform::KeyboardLayout::Latin:
        m_latin += character;
        break;
    case platform::KeyboardLayout::Cyrillic:
        if (const char latin = marking::CyrToLat(character.unicode()); latin != 0)
            m_latin += QChar::fromLatin1(latin);
        break;
    case platform::KeyboardLayout::Other:
        break;
    }
}

QString MarkScanBuffer::Take() {
    QString scan = m_latin;
    m_typed.clear();
    m_latin.clear();
    m_pending = false;
    return scan;
}

} // namespace orkal::sale
