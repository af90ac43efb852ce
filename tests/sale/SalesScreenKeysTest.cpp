/*
 * Tests SalesScreenKeyCommand, which turns a key code, its modifiers and a KeyContext into a
 * KeyCommand, and PressedButton, which names the button a command presses and for how many
 * milliseconds. One table walks every command of the open screen, including Latin and Cyrillic
 * letters and near misses that pass on. Another changes one context condition at a time, and a
 * third shows what a locked workplace still allows. Open builds the shared base context, and Check
 * labels any mismatch.
 */
#include "sale/SalesScreenKeys.h"

#include <gtest/gtest.h>

using namespace orkal::sale;

namespace {

constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kPad = Qt::KeypadModifier;
constexpr auto kNone = Qt::NoModifier;

// One table row: a label for the failure message, the Qt key code and modifiers, and the command
// expected.
struct KeyCase {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    KeyCommand expected;
};

// An open sales screen with a catalogue position current.
KeyContext Open() {
    // Only a current row is set; every other field keeps its default, so the tables change one
    // condition at a time from here.
    KeyContext c;
    c.currentRowActive = true;
    return c;
}

void Check(const KeyCase& c, const KeyContext& context) {
    // EXPECT rather than ASSERT, so one wrong key does not hide failures in the rest of its table.
    EXPECT_EQ(SalesScreenKeyCommand(c.key, c.modifiers, context), c.expected) << c.what;
}

} // namespace

// Shift+minus is accepted as Key_Underscore or Key_Minus and with the keypad flag, and Ctrl+Enter
// from Return or keypad Enter. The keypad flag decides quantity: Ctrl+8 and keypad Ctrl+* change
// it, while keypad Ctrl+8 and main Ctrl+* pass on. K, R and Cyrillic К and Л all add by code, and
// a lower-case Cyrillic letter counts like its capital. Extra Shift or Alt, unused letters and
// unmodified keys pass on.
TEST(SalesScreenKeys, EveryCommandOfTheOpenScreen) {
    const KeyCase cases[] = {
        {"Backspace", Qt::Key_Backspace, kNone, KeyCommand::RemoveLastEntryCharacter},
        {"Delete", Qt::Key_Delete, kNone, KeyCommand::ClearEntryLine},
        {"Pause", Qt::Key_Pause, kNone, KeyCommand::LockWorkplace},
        {"Up", Qt::Key_Up, kNone, KeyCommand::PreviousRow},
        {"Down", Qt::Key_Down, kNone, KeyCommand::NextRow},
        {"Space", Qt::Key_Space, kNone, KeyCommand::Swallow},
        {"Shift+Delete", Qt::Key_Delete, kShift, KeyCommand::RemovePosition},
        {"Shift+minus as the main keyboard reports it", Qt::Key_Underscore, kShift,
         KeyCommand::PositionDiscount},
        {"Shift+minus", Qt::Key_Minus, kShift, KeyCommand::PositionDiscount},
        {"Shift+keypad minus", Qt::Key_Minus, kShift | kPad, KeyCommand::PositionDiscount},
        {"Ctrl+Enter", Qt::Key_Return, kCtrl, KeyCommand::Pay},
        {"Ctrl+keypad Enter", Qt::Key_Enter, kCtrl | kPad, KeyCommand::Pay},
        {"Ctrl+Delete", Qt::Key_Delete, kCtrl, KeyCommand::AnnulReceipt},
        {"Ctrl+8", Qt::Key_8, kCtrl, KeyCommand::ChangeQuantity},
        {"Ctrl+keypad *", Qt::Key_Asterisk, kCtrl | kPad, KeyCommand::ChangeQuantity},
        {"Ctrl+D", Qt::Key_D, kCtrl, KeyCommand::Weigh},
        {"Ctrl+F", Qt::Key_F, kCtrl, KeyCommand::FindByName},
        {"Ctrl+I", Qt::Key_I, kCtrl, KeyCommand::AddByBarcode},
        {"Ctrl+K", Qt::Key_K, kCtrl, KeyCommand::AddByCode},
        {"Ctrl+R", Qt::Key_R, kCtrl, KeyCommand::AddByCode},
        {"Ctrl+P", Qt::Key_P, kCtrl, KeyCommand::ChangePrice},
        {"Ctrl+W", Qt::Key_W, kCtrl, KeyCommand::AddFreePrice},
        {"Ctrl+minus", Qt::Key_Minus, kCtrl, KeyCommand::ReceiptDiscount},
        {"Ctrl+keypad minus", Qt::Key_Minus, kCtrl | kPad, KeyCommand::ReceiptDiscount},
        // The same keys as a Cyrillic layout may report them.
        {"Ctrl+В", 0x0412, kCtrl, KeyCommand::Weigh},
        {"Ctrl+Ш", 0x0428, kCtrl, KeyCommand::AddByBarcode},
        {"Ctrl+К", 0x041A, kCtrl, KeyCommand::AddByCode},
        {"Ctrl+Л", 0x041B, kCtrl, KeyCommand::AddByCode},
        {"Ctrl+Ц", 0x0426, kCtrl, KeyCommand::AddFreePrice},
        {"Ctrl+А", 0x0410, kCtrl, KeyCommand::FindByName},
        {"Ctrl+З", 0x0417, kCtrl, KeyCommand::ChangePrice},
        {"Ctrl+в", 0x0432, kCtrl, KeyCommand::Weigh},
        // Near misses stay with the focused control.
        {"plain minus", Qt::Key_Minus, kNone, KeyCommand::PassOn},
        {"Ctrl+Shift+Delete", Qt::Key_Delete, kCtrl | kShift, KeyCommand::PassOn},
        {"keypad 8 with Ctrl", Qt::Key_8, kCtrl | kPad, KeyCommand::PassOn},
        {"main * with Ctrl", Qt::Key_Asterisk, kCtrl, KeyCommand::PassOn},
        {"Ctrl+underscore", Qt::Key_Underscore, kCtrl, KeyCommand::PassOn},
        {"Ctrl+Shift+D", Qt::Key_D, kCtrl | kShift, KeyCommand::PassOn},
        {"Alt+D", Qt::Key_D, Qt::AltModifier, KeyCommand::PassOn},
        {"Ctrl+Q", Qt::Key_Q, kCtrl, KeyCommand::PassOn},
        {"Ctrl+Й", 0x0419, kCtrl, KeyCommand::PassOn},
        {"D", Qt::Key_D, kNone, KeyCommand::PassOn},
        {"Enter", Qt::Key_Return, kNone, KeyCommand::PassOn},
        {"Esc without the keyboard", Qt::Key_Escape, kNone, KeyCommand::PassOn},
    };
    for (const KeyCase& c : cases)
        Check(c, Open());
}

// Each case changes one condition from the open screen. While a code is being collected,
// Shift+minus stays part of the code, but Ctrl+minus still gives the receipt discount. Without a
// current row the quantity and naming keys pass on, and Ctrl+N or Cyrillic Т names a position only
// when it has a free price. Esc closes the number keyboard only when it is open, and a focused
// return field keeps Delete and Backspace.
TEST(SalesScreenKeys, ConditionsOfTheTable) {
    struct Case {
        const char* what;
        KeyContext context;
        KeyCase key;
    };
    KeyContext collecting = Open();
    collecting.collecting = true;
    // A default context, with no current row.
    KeyContext noRow;
    KeyContext freeRow = Open();
    freeRow.currentRowFreePrice = true;
    KeyContext keyboard = Open();
    keyboard.numKeyboardOpen = true;
    KeyContext returnField = Open();
    returnField.returnFieldFocused = true;
    const Case cases[] = {
        {"a scanner's minus is part of the code",
         collecting,
         {"Shift+minus", Qt::Key_Underscore, kShift, KeyCommand::PassOn}},
        {"Ctrl+minus does not care",
         collecting,
         {"Ctrl+minus", Qt::Key_Minus, kCtrl, KeyCommand::ReceiptDiscount}},
        {"no current position", noRow, {"Ctrl+8", Qt::Key_8, kCtrl, KeyCommand::PassOn}},
        {"no current position", noRow, {"Ctrl+keypad *", Qt::Key_Asterisk, kCtrl | kPad, KeyCommand::PassOn}},
        {"no current position", noRow, {"Ctrl+N", Qt::Key_N, kCtrl, KeyCommand::PassOn}},
        {"a catalogue position has its name", Open(), {"Ctrl+N", Qt::Key_N, kCtrl, KeyCommand::PassOn}},
        {"a free-price position", freeRow, {"Ctrl+N", Qt::Key_N, kCtrl, KeyCommand::NameFreePosition}},
        {"a free-price position", freeRow, {"Ctrl+Т", 0x0422, kCtrl, KeyCommand::NameFreePosition}},
        {"keyboard open", keyboard, {"Esc", Qt::Key_Escape, kNone, KeyCommand::CloseNumKeyboard}},
        {"the return field edits itself", returnField, {"Delete", Qt::Key_Delete, kNone, KeyCommand::PassOn}},
        {"the return field edits itself",
         returnField,
         {"Backspace", Qt::Key_Backspace, kNone, KeyCommand::PassOn}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Check(c.key, c.context);
    }
}

// The keyboard is open and the row has a free price as well, so the table shows the lock
// overriding both: Esc and Ctrl+N are swallowed. Delete still clears the entry line and the arrows
// still move; every other key, digits included, is swallowed.
TEST(SalesScreenKeys, LockedWorkplaceKeepsOnlyDeleteArrowsAndSpace) {
    KeyContext locked = Open();
    locked.workplaceLocked = true;
    locked.numKeyboardOpen = true;
    locked.currentRowFreePrice = true;
    const KeyCase cases[] = {
        {"Delete", Qt::Key_Delete, kNone, KeyCommand::ClearEntryLine},
        {"Up", Qt::Key_Up, kNone, KeyCommand::PreviousRow},
        {"Down", Qt::Key_Down, kNone, KeyCommand::NextRow},
        {"Space", Qt::Key_Space, kNone, KeyCommand::Swallow},
        {"Backspace", Qt::Key_Backspace, kNone, KeyCommand::Swallow},
        {"Pause", Qt::Key_Pause, kNone, KeyCommand::Swallow},
        {"Esc", Qt::Key_Escape, kNone, KeyCommand::Swallow},
        {"Shift+Delete", Qt::Key_Delete, kShift, KeyCommand::Swallow},
        {"Ctrl+Delete", Qt::Key_Delete, kCtrl, KeyCommand::Swallow},
        {"Shift+minus", Qt::Key_Underscore, kShift, KeyCommand::Swallow},
        {"Ctrl+Enter", Qt::Key_Return, kCtrl, KeyCommand::Swallow},
        {"Ctrl+8", Qt::Key_8, kCtrl, KeyCommand::Swallow},
        {"Ctrl+K", Qt::Key_K, kCtrl, KeyCommand::Swallow},
        {"Ctrl+N", Qt::Key_N, kCtrl, KeyCommand::Swallow},
        {"a digit", Qt::Key_5, kNone, KeyCommand::Swallow},
    };
    for (const KeyCase& c : cases)
        Check(c, locked);
}

// Removal, receipt discount, price, weighing, barcode, code and free-price presses last 80 ms;
// annulling, position discount, quantity, search by name and payment last 100 ms. Naming a
// free-price position, clearing the entry line and closing the keyboard press no button.
TEST(SalesScreenKeys, KeysPressTheirButtonsForTheirTime) {
    const struct {
        KeyCommand command;
        std::optional<ButtonPress> press;
    } cases[] = {
        {KeyCommand::RemovePosition, ButtonPress{"btnPosDelete", 80}},
        {KeyCommand::AnnulReceipt, ButtonPress{"btnCheckDelete", 100}},
        {KeyCommand::PositionDiscount, ButtonPress{"btnPosDiscount", 100}},
        {KeyCommand::ReceiptDiscount, ButtonPress{"btnCheckDiscount", 80}},
        {KeyCommand::ChangeQuantity, ButtonPress{"BitBtn2", 100}},
        {KeyCommand::ChangePrice, ButtonPress{"BitBtn1", 80}},
        {KeyCommand::Weigh, ButtonPress{"btnScale", 80}},
        {KeyCommand::FindByName, ButtonPress{"btnFindName", 100}},
        {KeyCommand::AddByBarcode, ButtonPress{"btnBarcode", 80}},
        {KeyCommand::AddByCode, ButtonPress{"btnCode", 80}},
        {KeyCommand::AddFreePrice, ButtonPress{"btnFreePrice", 80}},
        {KeyCommand::Pay, ButtonPress{"btnCloseCheck", 100}},
        {KeyCommand::NameFreePosition, std::nullopt},
        {KeyCommand::ClearEntryLine, std::nullopt},
        {KeyCommand::CloseNumKeyboard, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = PressedButton(c.command);
        // ASSERT ends the test on a presence mismatch, so the lines below never read an empty
        // expected optional.
        ASSERT_EQ(got.has_value(), c.press.has_value()) << int(c.command);
        if (got) {
            // EXPECT_STREQ compares the button names as C strings, not as pointers.
            EXPECT_STREQ(got->button, c.press->button);
            EXPECT_EQ(got->downMs, c.press->downMs) << got->button;
        }
    }
}
