#pragma once

#include <QString>

namespace orkal::admin {

inline constexpr const char* kCountriesCaption = "Страны по ОКСМ";
inline constexpr const char* kCountryNewCaption = "Страны мира: НОВАЯ";
inline constexpr const char* kCountryEditCaption = "Страны мира: РЕДАКТИРОВАТЬ";
inline constexpr const char* kBadPickedCountryCode = "Некорректный код страны.    ";
inline constexpr const char* kBadEditedCountryCode = "Некорректный код страны.     ";
inline constexpr const char* kCountryNotDeletable = "Удаление записи невозможно!!!    ";
inline constexpr const char* kDeleteCountryCaption = "Удалить?";
inline constexpr const char* kCountryDeleteFailed = "Ошибка БД при удалении записи.    ";
inline constexpr const char* kCountryAddFailed = "Ошибка БД при записи страны.     ";
inline constexpr const char* kCountryChangeFailed = "Ошибка БД при редактировании записи.      ";

// What the editor accepts as a code: exactly three digits, blanks around them ignored.
bool IsEditorCountryCode(const QString& code);
// What can be chosen for a good: a whole number other than zero.
bool IsPickableCountryCode(const QString& code);
// The code left-padded with "0" to three digits.
QString CountryCodeText(const QString& code);
// "(040) АВСТРИЯ": how the good editor's country field shows a chosen country.
QString PickedCountryText(const QString& code, const QString& name);

// The domestic country is never deleted.
bool IsCountryDeletable(const QString& code);
// The delete question for a row; a handful of often used countries are asked about more gravely.
QString DeleteCountryQuestion(const QString& code, const QString& name);

} // namespace orkal::admin
