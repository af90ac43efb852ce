/*
 * Holds the sales-screen values and notifies the registered listeners. Every setter compares the
 * new value with the stored one and calls Changed with its field only on a real change, so setting
 * the same value twice notifies once. Listeners are called in the same call, in the order they
 * were added.
 */
#include "sale/SalesScreenState.h"

#include <algorithm>

namespace orkal::sale {

QString SalesScreenState::TaxSystemCaption() const {
    // A tax system of 0 shows kTaxSystemNone; any other code is named from the table that
    // usnWithVat picks.
    return m_values.taxSystem ? TaxSystemName(m_values.taxSystem, m_values.usnWithVat)
                              : QString(kTaxSystemNone);
}

void SalesScreenState::SetCashier(const CurrentCashier& cashier) {
    if (m_values.cashier == cashier)
        return;
    m_values.cashier = cashier;
    Changed(StateField::Cashier);
}

void SalesScreenState::SetWorkplaceLocked(bool locked) {
    if (m_values.workplaceLocked == locked)
        return;
    m_values.workplaceLocked = locked;
    Changed(StateField::WorkplaceLock);
}

void SalesScreenState::UnlockFor(const CurrentCashier& cashier) {
    // The new cashier's name is on screen before the controls come back.
    SetCashier(cashier);
    SetWorkplaceLocked(false);
}

void SalesScreenState::SetOperationType(int type) {
    if (m_values.operationType == type)
        return;
    m_values.operationType = type;
    Changed(StateField::OperationType);
}

void SalesScreenState::SetPaymentMethodSign(int sign) {
    if (m_values.paymentMethodSign == sign)
        return;
    m_values.paymentMethodSign = sign;
    Changed(StateField::PaymentMethodSign);
}

void SalesScreenState::SetTaxSystem(int code, bool usnWithVat) {
    // The comparison is made after mapping. An unaccepted code while none is set, with the flag
    // unchanged, notifies nothing.
    const int taxSystem = AcceptedTaxSystem(code);
    if (m_values.taxSystem == taxSystem && m_values.usnWithVat == usnWithVat)
        return;
    m_values.taxSystem = taxSystem;
    m_values.usnWithVat = usnWithVat;
    Changed(StateField::TaxSystem);
}

void SalesScreenState::SetDocumentKind(int kind) {
    if (m_values.documentKind == kind)
        return;
    m_values.documentKind = kind;
    Changed(StateField::DocumentKind);
}

void SalesScreenState::SetOwnEmail(const QString& email) {
    if (m_values.ownEmail == email)
        return;
    m_values.ownEmail = email;
    Changed(StateField::OwnEmail);
}

void SalesScreenState::SetPermissiveMode(const TAPIOptions& api, const PermissiveMarkTypes& markTypes) {
    if (m_values.api == api && m_values.markTypes == markTypes)
        return;
    m_values.api = api;
    m_values.markTypes = markTypes;
    Changed(StateField::PermissiveMode);
}

void SalesScreenState::AddListener(SalesScreenStateListener* listener) {
    // A null listener or one already registered is ignored, so each listener is told at most once
    // per change.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void SalesScreenState::RemoveListener(SalesScreenStateListener* listener) {
    // Removing a listener that is not registered does nothing.
    std::erase(m_listeners, listener);
}

void SalesScreenState::Changed(StateField field) {
    // A listener may remove itself while being told.
    const auto listeners = m_listeners;
    for (SalesScreenStateListener* l : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end())
            l->SalesScreenStateChanged(field);
}

} // namespace orkal::sale
