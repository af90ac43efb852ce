#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace orkal::platform {

// The input language of the keyboard as far as the scanner buffers care: the US layout, the
// Russian one, or anything else.
enum class KeyboardLayout { Latin, Cyrillic, Other };

// The layout of a layout code as XKB names it ("us", "ru", "de", "us(intl)" …).
KeyboardLayout LayoutOfXkbCode(const QString& code);

// The layout code of the given group (0-based) in an XKB symbols name such as
// "pc+us+ru:2+inet(evdev)+group(alt_shift_toggle)"; empty when the group has none.
QString XkbGroupCode(const QString& symbols, int group);

// The active layout of the X server's keyboard on the named display (empty: $DISPLAY); Latin when
// there is no X display or its keyboard cannot be read.
KeyboardLayout ReadXkbLayout(const QByteArray& displayName = {});

// The layout now active, read on every key press. Tests put a double in its place; an empty
// function restores the real reader.
KeyboardLayout CurrentKeyboardLayout();
void SetKeyboardLayoutReader(std::function<KeyboardLayout()> reader);

} // namespace orkal::platform
