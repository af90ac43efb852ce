/*
 * Edits the sales entry line one character at a time. Each rule returns the entry unchanged when
 * the character does not fit, and FeedEntryLine runs a whole string through the same rule.
 */
#include "sale/EntryLine.h"

namespace orkal::sale {
namespace {

// True until two digits follow the point; digits before the point have no limit.
bool RoomForDigit(const QString& entry) {
    const qsizetype point = entry.indexOf('.');
    return point < 0 || entry.size() - point - 1 < 2;
}

} // namespace

QString EnterIntoEntryLine(const QString& entry, QChar character) {
    if (character == ',' || character == '.') {
        if (entry.isEmpty())
            return "0.";
        return entry.contains('.') ? entry : entry + '.';
    }
    if (character == '0') {
        // Leading zeros collapse: "0" followed by "0" stays "0".
        if (entry.isEmpty() || entry == "0")
            return "0";
        return RoomForDigit(entry) ? entry + character : entry;
    }
    if (character >= '1' && character <= '9') {
        if (entry == "0")
            return QString(character);
        return RoomForDigit(entry) ? entry + character : entry;
    }
    return entry;
}

QString FeedEntryLine(QString entry, const QString& characters) {
    for (QChar c : characters)
        entry = EnterIntoEntryLine(entry, c);
    return entry;
}

// Unlike RemoveLastDigit, the entry is not cleaned first; an empty entry stays empty.
QString RemoveLastEntryCharacter(const QString& entry) {
    return entry.left(entry.size() - 1);
}

} // namespace orkal::sale
