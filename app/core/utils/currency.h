// Currency symbols and the one way amounts are written.
//
//   formatCurrencyAmount("₹", 1234.5)                                   == "₹1234.50"
//   formatCurrencyAmount("₹", 1234.5, {.totalOnly = true})              == "1234.50"
//   formatCurrencyAmount("₹", 1234.5, {.isTotal = true, .totalOnly = true}) == "₹1234.50"
//   formatCurrencyAmount("$", -5)                                       == "$-5.00"
//
// Amounts are written from their exact double value: 0.125 gives "0.13" (a
// true tie rounds away from zero), 1.005 (just below the tie) gives "1.00".
// Code outside the state container reads `selected_currency` and passes it
// through currencySymbolFromSaved(); the rest watches currencyFormatterProvider.
#pragma once

#include "core/utils/preferences.h"

#include <QString>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace morvado {

// Preference keys of the currency settings.
inline constexpr const char* kSelectedCurrencyKey = "selected_currency";
inline constexpr const char* kCurrencyUserOverrideKey = "currency_user_override";
inline constexpr const char* kCurrencySystemFingerprintKey = "currency_system_fingerprint";
inline constexpr const char* kCurrencySymbolTotalOnlyKey = "currency_symbol_total_only";

inline const QString kDefaultCurrencySymbol = QStringLiteral("$");

// Symbol and label of every currency the register offers, in the order of the settings list.
const std::vector<std::pair<QString, QString>>& supportedCurrencies();
bool isSupportedCurrency(const QString& symbol);
// `symbol` when it is one of the list, else "$".
QString validCurrencySymbol(const QString& symbol);

struct CurrencyFormatFlags {
  bool isTotal = false;    // the grand total of a bill or receipt
  bool totalOnly = false;  // the shop shows the symbol on grand totals only
};

// Exactly two decimals, no grouping, "-" for negative amounts; "NaN" / "Infinity" as they are.
QString formatAmountDecimals(double amount);
QString formatCurrencyAmount(const QString& symbol, double amount, CurrencyFormatFlags flags = {});

struct CurrencyFormatter {
  QString symbol = kDefaultCurrencySymbol;
  bool totalOnly = false;

  QString format(double amount, bool isTotal = false) const {
    return formatCurrencyAmount(symbol, amount, {.isTotal = isTotal, .totalOnly = totalOnly});
  }
  bool operator==(const CurrencyFormatter&) const = default;
};

// The stored `selected_currency` made safe to use: "$" when empty or unknown.
QString currencySymbolFromSaved(const std::optional<QString>& saved);
// `currency_symbol_total_only` of a loaded store; false when absent.
bool currencySymbolTotalOnlyFromPrefs(const Preferences& store);

// The derivation tables of the system default, each usable on its own.
std::optional<QString> currencySymbolFromTimeZone(const QString& name);
std::optional<QString> currencySymbolForCountryCode(const QString& code);
std::optional<QString> currencySymbolForLanguageCode(const QString& code);
QString currencySymbolFromOffset(std::chrono::seconds offsetFromUtc);

}  // namespace morvado
