#pragma once

#include <Qt>
#include <optional>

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
    CloseNumKeyboard,         // Esc while the on-screen numeric keyboard is open
    RemovePosition,           // Shift+Delete: "Позицию"
    AnnulReceipt,             // Ctrl+Delete: "Весь чек"
    PositionDiscount,         // Shift+minus: "на позицию"
    ReceiptDiscount,          // Ctrl+minus: "на чек"
    ChangeQuantity,           // Ctrl+8, Ctrl+keypad *: "Количество"
    ChangePrice,              // Ctrl+P: "Цену"
    Weigh,                    // Ctrl+D: "ВЕС"
    FindByName,               // Ctrl+F: "Поиск по названию"
    AddByBarcode,             // Ctrl+I: "ШК"
    AddByCode,                // Ctrl+K, Ctrl+R: "КОД"
    AddFreePrice,             // Ctrl+W: "Своб. цена"
    NameFreePosition,         // Ctrl+N
    Pay,                      // Ctrl+Enter: close the numeric keyboard, empty the entry line, "РАСЧЕТ"
};

struct KeyContext {
    bool workplaceLocked = false;
    bool returnFieldFocused = false;  // the return document field edits its own text
    bool collecting = false;          // characters are coming in faster than a person types
    bool numKeyboardOpen = false;     // the on-screen numeric keyboard of the sales screen
    bool currentRowActive = false;    // the current grid row holds a position
    bool currentRowFreePrice = false; // ... and that position has no catalogue identifier
};

KeyCommand SalesScreenKeyCommand(int key, Qt::KeyboardModifiers modifiers, const KeyContext& context);

// A key that triggers a button holds it down visibly for a moment before it clicks it.
struct ButtonPress {
    const char* button; // the button's object name
    int downMs;
};
std::optional<ButtonPress> PressedButton(KeyCommand command);

} // namespace orkal::sale
