#include "sale/SalesScreenKeys.h"

namespace orkal::sale {

KeyCommand SalesScreenKeyCommand(int key, Qt::KeyboardModifiers modifiers, const KeyContext& context) {
    switch (key) {
    case Qt::Key_Pause:
        return context.workplaceLocked ? KeyCommand::Swallow : KeyCommand::LockWorkplace;
    case Qt::Key_Delete:
        if (modifiers == Qt::NoModifier && !context.returnFieldFocused)
            return KeyCommand::ClearEntryLine;
        break;
    case Qt::Key_Backspace:
        if (!context.workplaceLocked && modifiers == Qt::NoModifier && !context.returnFieldFocused)
            return KeyCommand::RemoveLastEntryCharacter;
        break;
    case Qt::Key_Up:
        if (context.workplaceLocked)
            return KeyCommand::PreviousRow;
        break;
    case Qt::Key_Down:
        if (context.workplaceLocked)
            return KeyCommand::NextRow;
        break;
    default:
        break;
    }
    // While locked no other key command reaches the screen or its controls.
    return context.workplaceLocked ? KeyCommand::Swallow : KeyCommand::PassOn;
}

} // namespace orkal::sale
