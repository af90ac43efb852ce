// The sales-screen state, the access modes and the key table, with no application object and no
// widgets: the sale core stands on its own.
#include "sale/SaleCore.h"
#include "sale/SalesScreenKeys.h"
#include "sale/StartRules.h"
#include "sale/UserRights.h"

#include <gtest/gtest.h>
#include <vector>

using namespace orkal;
using sale::StateField;

namespace {

// Registers itself for its lifetime and records each field it is told about. On a cashier change
// it also notes whether the workplace was still locked at that moment, which lets the unlock test
// check the order of notices.
struct RecordingListener : sale::SalesScreenStateListener {
    explicit RecordingListener(sale::SalesScreenState& s) : state(s) { state.AddListener(this); }
    ~RecordingListener() override { state.RemoveListener(this); }
    void SalesScreenStateChanged(StateField field) override {
        fields.push_back(field);
        if (field == StateField::Cashier)
            lockedWhenCashierChanged = state.IsWorkplaceLocked();
    }
    // Held by reference, so the listener must not outlive the state it registered with.
    sale::SalesScreenState& state;
    std::vector<StateField> fields;
    bool lockedWhenCashierChanged = false;
};

// Only id and name are set; the other fields keep their defaults.
sale::CurrentCashier Cashier(int id, const char* name) {
    sale::CurrentCashier c;
    c.id = id;
    c.name = name;
    return c;
}

} // namespace

// Before any login the state holds: cashier id 0 with padded placeholder name and post, a sale
// operation, full payment, and tax system 0 captioned as not set. The document kind is 3, the API
// is off and there are no online check types.
TEST(SalesScreenState, StartsAsTheScreenBeforeAnyLogin) {
    sale::SalesScreenState state;
    EXPECT_EQ(state.Cashier().id, 0);
    EXPECT_EQ(state.Cashier().name, "  неизвестный  ");
    EXPECT_EQ(state.Cashier().post, "  Кассир : ");
    EXPECT_FALSE(state.IsWorkplaceLocked());
    EXPECT_EQ(state.OperationType(), sale::kIncome);
    EXPECT_EQ(state.PaymentMethodSign(), sale::kFullPayment);
    EXPECT_EQ(state.TaxSystem(), 0);
    EXPECT_EQ(state.TaxSystemCaption(), "не указана");
    EXPECT_EQ(state.DocumentKind(), 3);
    EXPECT_FALSE(state.ApiOptions().enabled);
    EXPECT_TRUE(state.OnlineCheckTypes().Empty());
}

// Setting a value already in force is not announced: of ten calls, six are heard. A tax-system
// call counts as a change when only the name-table flag differs, and the caption then follows that
// flag.
TEST(SalesScreenState, ListenersHearRealChangesOnly) {
    sale::SalesScreenState state;
    RecordingListener listener(state);
    state.SetOperationType(sale::kIncome); // already so
    state.SetOperationType(sale::kIncomeReturn);
    state.SetPaymentMethodSign(sale::kAdvance);
    state.SetPaymentMethodSign(sale::kAdvance);
    state.SetTaxSystem(2, false);
    state.SetTaxSystem(2, true); // another name table is a change too
    state.SetDocumentKind(3);
    state.SetOwnEmail("shop@example.ru");
    state.SetWorkplaceLocked(true);
    state.SetWorkplaceLocked(true);
    EXPECT_EQ(listener.fields,
              (std::vector<StateField>{StateField::OperationType, StateField::PaymentMethodSign,
                                       StateField::TaxSystem, StateField::TaxSystem, StateField::OwnEmail,
                                       StateField::WorkplaceLock}));
    EXPECT_EQ(state.TaxSystemCaption(), "УСН (доход) с НДС");
}

// Only 1, 2, 4, 16 and 32 are kept; 8, 3, 0, a negative value and 64 all store 0.
TEST(SalesScreenState, TaxSystemCodesTheSettingsMayNotHoldBecomeNone) {
    struct Case {
        int code;
        int stored;
    } cases[] = {{1, 1}, {2, 2}, {4, 4}, {16, 16}, {32, 32}, {8, 0}, {3, 0}, {0, 0}, {-1, 0}, {64, 0}};
    for (const auto& c : cases) {
        sale::SalesScreenState state;
        state.SetTaxSystem(c.code, false);
        EXPECT_EQ(state.TaxSystem(), c.stored) << c.code;
    }
}

// UnlockFor names the cashier first and releases the lock second, and the listener sees the state
// still locked during the cashier notice. For a cashier equal to the current one, only the lock
// notice is sent.
TEST(SalesScreenState, UnlockingNamesTheNewCashierBeforeReleasingTheLock) {
    sale::SalesScreenState state;
    state.SetCashier(Cashier(1, "Петрова"));
    state.SetWorkplaceLocked(true);
    RecordingListener listener(state);
    state.UnlockFor(Cashier(2, "Иванова"));
    EXPECT_EQ(listener.fields, (std::vector<StateField>{StateField::Cashier, StateField::WorkplaceLock}));
    EXPECT_TRUE(listener.lockedWhenCashierChanged);
    EXPECT_FALSE(state.IsWorkplaceLocked());
    EXPECT_EQ(state.Cashier().name, "Иванова");

    // The same cashier scanning the card again only unlocks.
    state.SetWorkplaceLocked(true);
    listener.fields.clear();
    state.UnlockFor(Cashier(2, "Иванова"));
    EXPECT_EQ(listener.fields, (std::vector<StateField>{StateField::WorkplaceLock}));
}

// Values() gives a snapshot. After the permissive mode is cleared and the operation type changed,
// the copy still holds the old API options, mark types and kIncome, while the state has moved on.
// The chosen list keeps its given order, 17 before 2.
TEST(SalesScreenState, AWorkerCopyDoesNotFollowLaterChanges) {
    sale::SalesScreenState state;
    sale::TAPIOptions api;
    api.enabled = true;
    api.timeoutMs = 1500;
    sale::PermissiveMarkTypes types;
    types.online = {2, 17};
    types.offline = {2, 17};
    types.chosen = {17, 2};
    state.SetPermissiveMode(api, types);
    const sale::SalesScreenValues copy = state.Values();
    state.SetPermissiveMode({}, {});
    state.SetOperationType(sale::kExpense);
    EXPECT_TRUE(copy.api.enabled);
    EXPECT_EQ(copy.api.timeoutMs, 1500);
    EXPECT_TRUE(copy.markTypes.online.Contains(17));
    EXPECT_EQ(copy.markTypes.chosen, (std::vector<int>{17, 2}));
    EXPECT_EQ(copy.operationType, sale::kIncome);
    EXPECT_FALSE(state.ApiOptions().enabled);
}

// A listener that removes itself inside its callback hears only the first change. The one
// registered after it still hears both, so removal during a notice does not skip the others.
TEST(SalesScreenState, AListenerMayLeaveWhileBeingTold) {
    sale::SalesScreenState state;
    struct LeavesOnFirstCall : sale::SalesScreenStateListener {
        sale::SalesScreenState* state = nullptr;
        int calls = 0;
        void SalesScreenStateChanged(StateField) override {
            ++calls;
            state->RemoveListener(this);
        }
    } leaving;
    leaving.state = &state;
    state.AddListener(&leaving);
    RecordingListener staying(state);
    state.SetOperationType(sale::kExpense);
    state.SetOperationType(sale::kIncome);
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(staying.fields.size(), 2u);
}

// The receipt in SaleCore follows core.state without any call on the receipt itself. For a
// legal-entity receipt, setting a return in the state switches LayoutCode to the legal-return
// layout, and setting a sale restores the plain one.
TEST(SaleCore, TheReceiptFollowsTheOperationTypeOfTheState) {
    sale::SaleCore core;
    sale::NewPosition p;
    p.goodId = "7";
    p.kind = "P";
    p.name = "Товар";
    p.price = "10.00";
    core.receipt.AddPosition(p);
    core.receipt.State().legalEntity = true;
    EXPECT_EQ(core.receipt.LayoutCode(), sale::kLayoutPlain);
    core.state.SetOperationType(sale::kIncomeReturn); // a return to a legal entity shows the declaration
    EXPECT_EQ(core.receipt.LayoutCode(), sale::kLayoutLegalReturn);
    core.state.SetOperationType(sale::kIncome);
    EXPECT_EQ(core.receipt.LayoutCode(), sale::kLayoutPlain);
}

// Expected lists are joined in the order the function yields its changes, and every case ends with
// the three lookup buttons enabled. A service account disables the service panels and menus. It
// then either shows the data-base menu with only the users item, enabled when connected, or, with
// no data-base service, hides that menu and price-tag printing. A cashier hides the data-base menu
// and disables options and price tags, while an administrator shows and enables them.
TEST(UserRights, EachModeSwitchesItsControls) {
    using C = sale::RightsControl;
    constexpr auto E = sale::RightsProperty::Enabled;
    constexpr auto V = sale::RightsProperty::Visible;
    using Changes = std::vector<sale::RightsChange>;
    const Changes lookups = {{C::btnBarcode, E, true}, {C::btnCode, E, true}, {C::btnFindName, E, true}};
    const Changes servicePanels = {
        {C::Panel2, E, false}, {C::Panel21, E, false}, {C::Panel10, E, false}, {C::Panel33, E, false}};
    const Changes serviceMenus = {{C::MReports, E, false},  {C::MService, E, false},
                                  {C::MDocument, E, false}, {C::M_KKT, E, false},
                                  {C::MReAuthor, E, false}, {C::MWorkPlaceLock, E, false}};
    // Concatenates the groups in the given order, since vector equality compares order too.
    auto join = [](std::initializer_list<Changes> parts) {
        Changes all;
        for (const Changes& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case {
        const char* name;
        int mode;
        bool connected, service;
        Changes expected;
    } cases[] = {
        {"service account, database connected", sale::kServiceAccount, true, true,
         join({servicePanels,
               {{C::MDataBase, V, true}, {C::MUsersDB, E, true}, {C::OtherDataBaseItems, E, false}},
               serviceMenus,
               lookups})},
        {"service account, database not connected", sale::kServiceAccount, false, true,
         join({servicePanels,
               {{C::MDataBase, V, true}, {C::MUsersDB, E, false}, {C::OtherDataBaseItems, E, false}},
               serviceMenus,
               lookups})},
        {"service account, no database service", sale::kServiceAccount, false, false,
         join({servicePanels,
               {{C::MDataBase, V, false}, {C::MPriceTagPrint, V, false}},
               serviceMenus,
               lookups})},
        {"cashier", sale::kCashier, true, true,
         join({{{C::MDataBase, V, false}, {C::MOptions, E, false}, {C::MPriceTagPrint, E, false}}, lookups})},
        {"administrator", sale::kAdministrator, true, false,
         join({{{C::MDataBase, V, true}, {C::MOptions, E, true}, {C::MPriceTagPrint, E, true}}, lookups})},
        {"unknown mode", 7, true, true, lookups},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sale::UserRightsChanges(c.mode, c.connected, c.service), c.expected) << c.name;
}

// The context is brace-initialised from c.locked and c.returnField in that order. Pause locks only
// when the workplace is unlocked. Delete clears the entry line locked or not but passes on in the
// return field, as Backspace does. A digit passes on when unlocked and is swallowed when locked,
// as is Ctrl+Enter.
TEST(SalesScreenKeys, LockLeavesOnlyDeleteAndTheArrows) {
    using K = sale::KeyCommand;
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool locked, returnField;
        K expected;
    } cases[] = {
        {Qt::Key_Pause, Qt::NoModifier, false, false, K::LockWorkplace},
        {Qt::Key_Pause, Qt::NoModifier, true, false, K::Swallow},
        {Qt::Key_Delete, Qt::NoModifier, false, false, K::ClearEntryLine},
        {Qt::Key_Delete, Qt::NoModifier, true, false, K::ClearEntryLine},
        {Qt::Key_Delete, Qt::NoModifier, false, true, K::PassOn}, // the return field edits its own text
        {Qt::Key_Delete, Qt::ShiftModifier, false, false, K::RemovePosition},
        {Qt::Key_Backspace, Qt::NoModifier, false, false, K::RemoveLastEntryCharacter},
        {Qt::Key_Backspace, Qt::NoModifier, true, false, K::Swallow},
        {Qt::Key_Backspace, Qt::NoModifier, false, true, K::PassOn},
        {Qt::Key_Up, Qt::NoModifier, true, false, K::PreviousRow},
        {Qt::Key_Down, Qt::NoModifier, true, false, K::NextRow},
        {Qt::Key_Up, Qt::NoModifier, false, false, K::PreviousRow}, // the screen wraps round itself
        {Qt::Key_5, Qt::NoModifier, false, false, K::PassOn},
        {Qt::Key_5, Qt::NoModifier, true, false, K::Swallow},
        {Qt::Key_Return, Qt::ControlModifier, true, false, K::Swallow},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sale::SalesScreenKeyCommand(c.key, c.modifiers, {c.locked, c.returnField}), c.expected)
            << "key " << std::hex << c.key << " locked " << c.locked;
}

// A connection needs the service running and a serial-looking port: COM names in any letter case,
// or tty and /dev names with something after the prefix. TCP, the empty name, a bare "CO" and a
// bare "/dev/" never connect.
TEST(RegisterAutoConnect, OnlySerialPortsWhileTheServiceRuns) {
    struct Case {
        const char* port;
        bool serviceRunning;
        bool connect;
    } cases[] = {{"COM3", true, true},    {"com7", true, true},    {"Com1", true, true},
                 {"COM3", false, false},  {"TCP", true, false},    {"", true, false},
                 {"CO", true, false},     {"ttyUSB0", true, true}, {"/dev/pts/4", true, true},
                 {"ttyS0", false, false}, {"/dev/", true, false}};
    for (const auto& c : cases)
        EXPECT_EQ(sale::WantsRegisterAutoConnect(c.port, c.serviceRunning), c.connect) << c.port;
}

// Operation names count from 1, so 0 gives an empty name. Tax code 8 has a name only with the
// name-table flag false; with true it gives "Unknown".
TEST(OperationCodes, NamesAreOneBased) {
    EXPECT_EQ(sale::OperationTypeName(1), "Приход");
    EXPECT_EQ(sale::OperationTypeName(4), "Возврат расхода");
    EXPECT_EQ(sale::OperationTypeName(0), "");
    EXPECT_EQ(sale::TaxSystemName(8, false), "ЕНВД");
    EXPECT_EQ(sale::TaxSystemName(8, true), "Unknown");
}
