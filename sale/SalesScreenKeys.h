#pragma once

#include <Qt>

namespace orkal::sale {

// What a key does on the sales screen before any control sees it. The screen's whole key table
// lives here, apart from the window, so that it can be read and tested as one table.
enum class KeyCommand {
    PassOn,                   // the key goes on to the control that has the focus
    Swallow,                  // nothing happens
    LockWorkplace,            // Pause
    ClearEntryLine,           // Delete
    RemoveLastEntryCharacter, // Backspace
    PreviousRow,              // up, wrapping round from the first row to the last
    NextRow,                  // down, wrapping round
};

struct KeyContext {
    bool workplaceLocked = false;
    bool returnFieldFocused = false; // the return document field edits its own text
};

KeyCommand SalesScreenKeyCommand(int key, Qt::KeyboardModifiers modifiers, const KeyContext& context);

} // namespace orkal::sale
