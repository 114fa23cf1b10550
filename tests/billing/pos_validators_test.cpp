/*
 * Checks the rules for HSN codes and tax rates, and the order in which a bill's label picks its
 * number. The HSN validator returns nothing for acceptable input and a sentence otherwise, while
 * the tax rule corrects the value instead of reporting it.
 */
#include "domain/bill_label.h"
#include "domain/pos_validators.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace morvado {
namespace {

TEST(PosValidators, HsnIsOptionalAndFourToEightDigits) {
  const std::optional<QString> digitsOnly = QStringLiteral("HSN must contain digits only.");
  const std::optional<QString> length = QStringLiteral("HSN must be 4\u20138 digits.");
  struct Case {
    std::optional<QString> text;
    std::optional<QString> expected;
  };
  // Outer spaces are trimmed before the checks, but inner ones count as wrong characters. Each
  // digits-only case is four to eight characters long once trimmed, so the length rule cannot be
  // what rejects it.
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {QString(), std::nullopt},
      {QStringLiteral("   "), std::nullopt},
      {QStringLiteral("1006"), std::nullopt},
      {QStringLiteral(" 1006 "), std::nullopt},
      {QStringLiteral("12345678"), std::nullopt},
      {QStringLiteral("100"), length},
      {QStringLiteral("123456789"), length},
      {QStringLiteral("10 06"), digitsOnly},
      {QStringLiteral("12AB"), digitsOnly},
      {QStringLiteral("1006\n7"), digitsOnly},
      {QStringLiteral("\u0661\u0662\u0663\u0664"), digitsOnly},  // Arabic-Indic digits are not HSN digits
      {QStringLiteral("-1006"), digitsOnly},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PosValidators::validateHsn(c.text), c.expected)
        << c.text.value_or(QStringLiteral("(none)")).toStdString();
  }
}

TEST(PosValidators, TaxPercentIsHeldToZeroToHundred) {
  EXPECT_EQ(PosValidators::clampTaxPercent(-5), 0);
  EXPECT_EQ(PosValidators::clampTaxPercent(150), 100);
  EXPECT_EQ(PosValidators::clampTaxPercent(18), 18);
  EXPECT_EQ(PosValidators::clampTaxPercent(0), 0);
  EXPECT_EQ(PosValidators::clampTaxPercent(100), 100);
  // NaN compares false with both bounds, so a plain comparison clamp would let it through; it
  // needs its own path to 0.
  EXPECT_EQ(PosValidators::clampTaxPercent(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(PosValidators::clampTaxPercent(std::numeric_limits<double>::infinity()), 100);
}

TEST(BillLabel, InvoiceNumberThenBillNumberThenId) {
  // One bill is filled step by step, and each number added outranks those before it.
  Bill bill;
  bill.id = 345;
  EXPECT_EQ(formatBillLabel(bill), QStringLiteral("Bill #345"));
  bill.billNumber = 12;
  EXPECT_EQ(formatBillLabel(bill), QStringLiteral("Bill #12"));
  bill.invoiceNo = QStringLiteral("INV/2025-26/0007");
  EXPECT_EQ(formatBillLabel(bill), QStringLiteral("Invoice INV/2025-26/0007"));
  bill.invoiceNo = QString();
  EXPECT_EQ(formatBillLabel(bill), QStringLiteral("Invoice ")) << "an empty invoice number is still present";
}

}  // namespace
}  // namespace morvado
