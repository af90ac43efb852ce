/*
 * Keeps the two buffers and the time of the last character. Idle and Enter each end a collection
 * only under their own timing condition and then empty both buffers; Clear leaves the last time as
 * it was.
 */
#include "sale/ScannerInput.h"

#include "sale/EntryLine.h"
#include "sale/MarkScanBuffer.h"

namespace orkal::sale {

void ScannerInput::Typed(QChar character, platform::KeyboardLayout layout, std::int64_t nowMs) {
    m_typed += character;
    // A character with no Latin key goes into the typed buffer only.
    if (const QChar latin = LatinKey(character, layout); !latin.isNull())
        m_latin += latin;
    m_collecting = true;
    m_lastMs = nowMs;
}

std::optional<QString> ScannerInput::Idle(std::int64_t nowMs, const QString& entryLine) {
    if (!m_collecting || nowMs - m_lastMs < kGapMs)
        return std::nullopt;
    const QString entry = FeedEntryLine(entryLine, m_typed.trimmed());
    Clear();
    return entry;
}

std::optional<QString> ScannerInput::Enter(std::int64_t nowMs) {
    // Example: with the last character at 1000 ms, Enter at 1099 is a scan. At 1100 it is a plain
    // Enter, and the next Idle hands the characters to the entry line.
    if (!m_collecting || nowMs - m_lastMs >= kGapMs)
        return std::nullopt;
    QString scan = m_latin;
    Clear();
    return scan;
}

void ScannerInput::Clear() {
    m_typed.clear();
    m_latin.clear();
    m_collecting = false;
}

} // namespace orkal::sale
