#pragma once

#include <QString>

namespace orkal::sale {

// The sales screen's entry line: digits with at most one point and two digits after it.
// Applies one character; a comma counts as the point, anything but digits and the point is
// dropped.
QString EnterIntoEntryLine(const QString& entry, QChar character);
// Applies the characters one by one.
QString FeedEntryLine(QString entry, const QString& characters);
// Backspace: the entry without its last character.
QString RemoveLastEntryCharacter(const QString& entry);

} // namespace orkal::sale
