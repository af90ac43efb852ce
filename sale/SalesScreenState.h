#pragma once

#include "marking/MarkTypeSet.h"
#include "sale/OperationCodes.h"
#include "sale/UserRights.h"

#include <QString>
#include <vector>

namespace orkal::sale {

// The cashier whose name the sales screen shows.
struct CurrentCashier {
    int id = 0;
    QString name = "  неизвестный  ";
    QString post = "  Кассир : ";
    QString inn;
    int accessMode = kCashier; // the menus and panels the sales screen offers (UserRightsMode)
    bool IsAdmin() const { return accessMode == kAdministrator; }
    bool operator==(const CurrentCashier&) const = default;
};

// Options of the permissive mode for marked goods, read at first show. The token and the local
// module's password stay in memory: nothing shows or logs them.
struct TAPIOptions {
    bool enabled = false;
    QString token, host, url;
    int timeoutMs = 0;
    bool blockSaleByLimitTime = false;
    QString lmHost, lmLogin, lmPassword;
    bool operator==(const TAPIOptions&) const = default;
};

// The mark types checked in permissive mode, as chosen in the settings.
struct PermissiveMarkTypes {
    marking::MarkTypeSet online, offline;
    std::vector<int> chosen; // in the order of the settings, for the status line's hint
    bool operator==(const PermissiveMarkTypes&) const = default;
};

// Everything about the sales screen that other windows and workers need, as plain values. A
// worker takes a copy made in the main thread and never reads the live state.
struct SalesScreenValues {
    CurrentCashier cashier;
    bool workplaceLocked = false;
    int operationType = kIncome;
    int paymentMethodSign = kFullPayment;
    int taxSystem = 0;       // 0 none, else 1, 2, 4, 16 or 32
    bool usnWithVat = false; // which name table the taxation system is shown from
    int documentKind = 3;    // the cash receipt
    QString ownEmail;        // the workstation's e-mail, the receipt's sender address
    TAPIOptions api;
    PermissiveMarkTypes markTypes;
};

enum class StateField {
    Cashier,
    WorkplaceLock,
    OperationType,
    PaymentMethodSign,
    TaxSystem,
    DocumentKind,
    OwnEmail,
    PermissiveMode,
};

class SalesScreenStateListener {
public:
    virtual ~SalesScreenStateListener() = default;
    virtual void SalesScreenStateChanged(StateField field) = 0;
};

// The sales-screen state: one home for the values, owned by the program for its whole life
// and used from the main thread only. Setters tell the listeners when a value really changes.
class SalesScreenState {
public:
    SalesScreenState() = default;
    SalesScreenState(const SalesScreenState&) = delete;
    SalesScreenState& operator=(const SalesScreenState&) = delete;

    const SalesScreenValues& Values() const { return m_values; }

    const CurrentCashier& Cashier() const { return m_values.cashier; }
    bool IsWorkplaceLocked() const { return m_values.workplaceLocked; }
    int OperationType() const { return m_values.operationType; }
    int PaymentMethodSign() const { return m_values.paymentMethodSign; }
    int TaxSystem() const { return m_values.taxSystem; }
    // The taxation system's name, "не указана" for none.
    QString TaxSystemCaption() const;
    int DocumentKind() const { return m_values.documentKind; }
    const QString& OwnEmail() const { return m_values.ownEmail; }
    const TAPIOptions& ApiOptions() const { return m_values.api; }
    const marking::MarkTypeSet& OnlineCheckTypes() const { return m_values.markTypes.online; }
    const marking::MarkTypeSet& OfflineCheckTypes() const { return m_values.markTypes.offline; }
    const std::vector<int>& ChosenMarkTypes() const { return m_values.markTypes.chosen; }

    void SetCashier(const CurrentCashier& cashier);
    void SetWorkplaceLocked(bool locked);
    // A cashier change or a cashier's card: that cashier takes over and the lock is released.
    void UnlockFor(const CurrentCashier& cashier);
    void SetOperationType(int type);
    void SetPaymentMethodSign(int sign);
    // Codes the settings may not hold (8, 3, …) become 0.
    void SetTaxSystem(int code, bool usnWithVat);
    void SetDocumentKind(int kind);
    void SetOwnEmail(const QString& email);
    void SetPermissiveMode(const TAPIOptions& api, const PermissiveMarkTypes& markTypes);

    void AddListener(SalesScreenStateListener* listener);
    void RemoveListener(SalesScreenStateListener* listener);

private:
    void Changed(StateField field);

    SalesScreenValues m_values;
    std::vector<SalesScreenStateListener*> m_listeners;
};

} // namespace orkal::sale
