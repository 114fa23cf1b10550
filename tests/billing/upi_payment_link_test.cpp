/*
 * Checks the payment link built for a UPI ID and the test that decides whether a text has the
 * shape of such an ID. Links are compared as whole strings, so the order of the parameters, their
 * encoding and the two decimals of the amount are all fixed at once.
 */
#include "domain/upi_payment_link.h"

#include <gtest/gtest.h>

#include <optional>

namespace morvado {
namespace {

TEST(UpiPaymentLink, ParametersInOrderEachValueEncodedAsAUriComponent) {
  struct Case {
    const char* id;
    const char* name;
    double amount;
    std::optional<QString> note;
    const char* expected;
  };
  // Values are trimmed before they are encoded. A blank name or note drops its parameter
  // altogether, while an empty ID still leaves "pa=" in place. Amounts are rounded to paise, so
  // 1234.567 becomes 1234.57.
  const Case cases[] = {
      {"shop@bank", "Corner Shop", 99.5, std::nullopt, "upi://pay?pa=shop%40bank&pn=Corner%20Shop&am=99.50&cu=INR"},
      {"shop@bank", "   ", 10, std::nullopt, "upi://pay?pa=shop%40bank&am=10.00&cu=INR"},
      {"shop@bank", "Shop", 10, QStringLiteral("Bill 12"),
       "upi://pay?pa=shop%40bank&pn=Shop&am=10.00&cu=INR&tn=Bill%2012"},
      {"shop@bank", "Shop", 10, QStringLiteral("  "), "upi://pay?pa=shop%40bank&pn=Shop&am=10.00&cu=INR"},
      {" shop@bank ", " Shop ", 1234.567, QStringLiteral(" x "),
       "upi://pay?pa=shop%40bank&pn=Shop&am=1234.57&cu=INR&tn=x"},
      {"", "", 0, std::nullopt, "upi://pay?pa=&am=0.00&cu=INR"},
      // Money rounding, not printf's: 0.125 and 2.675 are stored just below the half.
      {"a@b", "S", 0.125, std::nullopt, "upi://pay?pa=a%40b&pn=S&am=0.13&cu=INR"},
      {"a@b", "S", 2.675, std::nullopt, "upi://pay?pa=a%40b&pn=S&am=2.68&cu=INR"},
      // Names and notes that would break the query: & = + # ? / % and non-ASCII.
      {"a@b", "Tea & Toast=1+1", 5, QStringLiteral("#12? 50%/day"),
       "upi://pay?pa=a%40b&pn=Tea%20%26%20Toast%3D1%2B1&am=5.00&cu=INR&tn=%2312%3F%2050%25%2Fday"},
      {"a@b", "Café ₹ चाय", 5, std::nullopt,
       "upi://pay?pa=a%40b&pn=Caf%C3%A9%20%E2%82%B9%20%E0%A4%9A%E0%A4%BE%E0%A4%AF&am=5.00&cu=INR"},
      {"a@b", "Ram's (new) shop!~*-_.", 5, std::nullopt,
       "upi://pay?pa=a%40b&pn=Ram's%20(new)%20shop!~*-_.&am=5.00&cu=INR"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buildUpiPaymentUri(QString::fromUtf8(c.id), QString::fromUtf8(c.name), Money::fromRupees(c.amount), c.note),
              QString::fromUtf8(c.expected))
        << c.name;
  }
}

TEST(UpiPaymentLink, OnlyAnIdShapedLikeNameAtHandleIsOffered) {
  struct Case {
    const char* text;
    bool expected;
  };
  // The name needs at least two characters and the handle at least two letters and nothing else,
  // so "s@upi", "shop@u" and "shop@ok1" fail. Blanks around the text are ignored, even a final
  // line break, but one in the middle makes it fail.
  const Case cases[] = {
      {"a.b-c_9@upi", true}, {"  shop@bank ", true}, {"98765@ybl", true},
      {"ab@CD", true},       {"s@upi", false},       {"shop@ok1", false},
      {"shop@@upi", false},  {"shopupi", false},     {"shop@u", false},
      {"sh op@upi", false},  {"shop@upi.in", false}, {"shöp@upi", false},
      {"shop@upi\n", true},  {"shop@upi\nx", false}, {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(looksLikeUpiId(QString::fromUtf8(c.text)), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace morvado
