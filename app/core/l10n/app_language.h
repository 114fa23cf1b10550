// The languages of the register's interface, in the order every list shows them.
//
//   AppLanguage language = AppLanguage::fromCode(stored);   // unknown or absent: English
//   language.code() == "ta"; language.label() == "தமிழ்"
#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <array>
#include <optional>

namespace morvado {

class AppLanguage {
 public:
  enum Value : int { en, hi, ta, id };

  constexpr AppLanguage(Value value = en) : value_(value) {}  // NOLINT: used like the enumeration
  constexpr operator Value() const { return value_; }          // NOLINT

  // What is stored: the value's name.
  QString code() const;
  // The language's name in that language, as the picker shows it.
  QString label() const;
  // The language alone, without country or script.
  QLocale locale() const;

  static const std::array<AppLanguage, 4>& values();
  // The first language whose code equals `code` exactly; English when none does.
  static AppLanguage fromCode(const std::optional<QString>& code);
  static QList<QLocale> supportedLocales();

 private:
  Value value_;
};

}  // namespace morvado
