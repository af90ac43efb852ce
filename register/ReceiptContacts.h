#pragma once

#include "register/PaymentBalance.h"

#include <QString>

namespace orkal::kkt {

// The buyer of a sale to a legal entity, as the buyer dialog takes it.
struct BuyerCheck {
    enum class Outcome { Clear, Refused, Set };
    Outcome outcome = Outcome::Clear;
    QString error; // Refused: the box's text
    QString name, inn;
};

inline constexpr const char* kBadInnLength = "Некорректный ИНН (длина).    ";
inline constexpr const char* kBadInn = "Некорректный ИНН.    ";

// An empty name clears the sale to a legal entity; the tax number has 0, 10 or 12 digits.
BuyerCheck CheckBuyer(const QString& name, const QString& inn);

// The customer's phone or e-mail for the electronic receipt, as the contact dialog takes it.
struct ContactCheck {
    enum class Outcome { Clear, Refused, Set };
    Outcome outcome = Outcome::Clear;
    QString error; // Refused: the box's text
    QString contact;
    ContactKind kind = ContactKind::None;
    bool unusualPhone = false; // Set: ask before taking a number that is not 10 digits long
};

inline constexpr const char* kBadEmail = "Недопустимый формат e-mail     ";
inline constexpr const char* kBadPhone = "Неверный формат номера телефона     ";
inline constexpr const char* kUnusualPhoneQuestion =
    "Вы уверены, что правильно ввели номер телефона?   \r\n\r\nЕсли всё правильно, нажмите 'OK'\r\n"
    "Если требуется исправить, нажмите 'ОТМЕНА'";

ContactCheck CheckEmail(const QString& text);
// The digits after the fixed "+7"; blanks and "-" are dropped.
ContactCheck CheckPhone(const QString& text);

} // namespace orkal::kkt
