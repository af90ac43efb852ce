/*
 * Turns a key press into one KeyCommand in fixed stages. First come the keys that act even while
 * the workplace is locked. Next, everything else is swallowed while locked. Then comes the
 * unlocked table, and last the Ctrl+letter commands, found through the letter's Latin key.
 * PressedButton then gives the button and hold time for the commands that act through a button.
 */
#include "sale/SalesScreenKeys.h"

#include <QChar>

namespace orkal::sale {
namespace {

// The Latin letter of a key from its key code. With Ctrl held most layouts report the Latin key
// code, some the Cyrillic letter on the same key: both name the same key here.
char LatinKeyLetter(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return char('A' + (key - Qt::Key_A));
    if (key >= 'a' && key <= 'z')
        return char('A' + (key - 'a'));
    // ЙЦУКЕНГШЩЗХЪ ФЫВАПРОЛДЖЭ ЯЧСМИТЬБЮ over QWERTYUIOP[] ASDFGHJKL;' ZXCVBNM,.
    static const char16_t kCyrillic[] = u"ЙЦУКЕНГШЩЗФЫВАПРОЛДЯЧСМИТЬ";
    static const char kLatin[] = "QWERTYUIOPASDFGHJKLZXCVBNM";
    // Example: Ctrl with the key к gives 0x043A, which upper-cases to К at index 3 of the Cyrillic
    // table; kLatin[3] is 'R', so the command is AddByCode.
    const char16_t upper = QChar(char16_t(key)).toUpper().unicode();
    // Key codes outside the Cyrillic block name no letter; 0 makes the caller pass the key on.
    if (key < 0x0400 || key > 0x04FF)
        return 0;
    for (int i = 0; kCyrillic[i]; ++i)
        if (kCyrillic[i] == upper)
            return kLatin[i];
    return 0;
}

KeyCommand CtrlLetterCommand(char letter, const KeyContext& context) {
    switch (letter) {
    case 'D':
        return KeyCommand::Weigh;
    case 'F':
        return KeyCommand::FindByName;
    case 'I':
        return KeyCommand::AddByBarcode;
    case 'K':
    case 'R':
        return KeyCommand::AddByCode;
    case 'N':
        // Ctrl+N acts only on a current row holding a free-price position; otherwise the key goes
        // on.
        return context.currentRowActive && context.currentRowFreePrice ? KeyCommand::NameFreePosition
                                                                       : KeyCommand::PassOn;
    case 'P':
        return KeyCommand::ChangePrice;
    case 'W':
        return KeyCommand::AddFreePrice;
    default:
        return KeyCommand::PassOn;
    }
}

KeyCommand UnlockedCommand(int key, Qt::KeyboardModifiers modifiers, bool keypad, const KeyContext& context) {
    // Modifiers are compared exactly, so a combination such as Ctrl+Shift+Delete matches no case
    // and passes on.
    const bool plain = modifiers == Qt::NoModifier;
    const bool shift = modifiers == Qt::ShiftModifier;
    const bool ctrl = modifiers == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Backspace:
        // In the focused return document field, Backspace stays with that field.
        return plain && !context.returnFieldFocused ? KeyCommand::RemoveLastEntryCharacter
                                                    : KeyCommand::PassOn;
    case Qt::Key_Escape:
        return plain && context.numKeyboardOpen ? KeyCommand::CloseNumKeyboard : KeyCommand::PassOn;
    case Qt::Key_Delete:
        if (shift)
            return KeyCommand::RemovePosition;
        if (ctrl)
            return KeyCommand::AnnulReceipt;
        return KeyCommand::PassOn;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: // Shift turns the main keyboard's minus into an underscore
        if (shift)
            return context.collecting ? KeyCommand::PassOn : KeyCommand::PositionDiscount;
        // Only the main minus key with Ctrl gives the receipt discount; Ctrl with the underscore
        // code passes on.
        if (ctrl && key == Qt::Key_Minus)
            return KeyCommand::ReceiptDiscount;
        return KeyCommand::PassOn;
    case Qt::Key_8:
        // Ctrl+8 counts only from the main keyboard and Ctrl+* only from the keypad, each only on
        // a row holding a position.
        return ctrl && !keypad && context.currentRowActive ? KeyCommand::ChangeQuantity : KeyCommand::PassOn;
    case Qt::Key_Asterisk:
        return ctrl && keypad && context.currentRowActive ? KeyCommand::ChangeQuantity : KeyCommand::PassOn;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ctrl ? KeyCommand::Pay : KeyCommand::PassOn;
    default:
        break;
    }
    // Other keys reach the letter table only with Ctrl alone; a key with no Latin letter yields 0
    // and passes on.
    if (ctrl)
        if (const char letter = LatinKeyLetter(key))
            return CtrlLetterCommand(letter, context);
    return KeyCommand::PassOn;
}

} // namespace

KeyCommand SalesScreenKeyCommand(int key, Qt::KeyboardModifiers modifiers, const KeyContext& context) {
    // The keypad flag is kept apart so the keypad asterisk can be told from the main one. It is
    // then dropped, so every later test compares the remaining modifiers exactly.
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    modifiers &= ~Qt::KeypadModifier;
    // The keys that act whether the workplace is locked or not.
    switch (key) {
    case Qt::Key_Space:
        // A focused button would click on it.
        return KeyCommand::Swallow;
    case Qt::Key_Up:
        if (modifiers == Qt::NoModifier)
            return KeyCommand::PreviousRow;
        break;
    case Qt::Key_Down:
        if (modifiers == Qt::NoModifier)
            return KeyCommand::NextRow;
        break;
    case Qt::Key_Delete:
        // Plain Delete outside the return document field empties the entry line even while locked.
        // Other Delete combinations go on to the unlocked table.
        if (modifiers == Qt::NoModifier && !context.returnFieldFocused)
            return KeyCommand::ClearEntryLine;
        break;
    default:
        break;
    }
    // While locked no other key command reaches the screen or its controls.
    if (context.workplaceLocked)
        return KeyCommand::Swallow;
    // Pause cannot reach this test while locked, so it only ever locks an unlocked workplace.
    if (key == Qt::Key_Pause)
        return KeyCommand::LockWorkplace;
    return UnlockedCommand(key, modifiers, keypad, context);
}

std::optional<ButtonPress> PressedButton(KeyCommand command) {
    // Commands with no button here, such as the row moves, NameFreePosition or CloseNumKeyboard,
    // give nullopt.
    switch (command) {
    case KeyCommand::RemovePosition:
        return ButtonPress{"btnPosDelete", 80};
    case KeyCommand::AnnulReceipt:
        return ButtonPress{"btnCheckDelete", 100};
    case KeyCommand::PositionDiscount:
        return ButtonPress{"btnPosDiscount", 100};
    case KeyCommand::ReceiptDiscount:
        return ButtonPress{"btnCheckDiscount", 80};
    case KeyCommand::ChangeQuantity:
        return ButtonPress{"BitBtn2", 100};
    case KeyCommand::ChangePrice:
        return ButtonPress{"BitBtn1", 80};
    case KeyCommand::Weigh:
        return ButtonPress{"btnScale", 80};
    case KeyCommand::FindByName:
        return ButtonPress{"btnFindName", 100};
    case KeyCommand::AddByBarcode:
        return ButtonPress{"btnBarcode", 80};
    case KeyCommand::AddByCode:
        return ButtonPress{"btnCode", 80};
    case KeyCommand::AddFreePrice:
        return ButtonPress{"btnFreePrice", 80};
    case KeyCommand::Pay:
        return ButtonPress{"btnCloseCheck", 100};
    default:
        return std::nullopt;
    }
}

} // namespace orkal::sale
