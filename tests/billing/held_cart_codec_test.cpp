/*
 * Pins down the JSON text a held cart is saved as and what reading that text gives back. Two
 * sample lines, one plain and one with awkward values, are encoded, compared with golden texts and
 * decoded again, with and without live catalogue rows. The HeldCart tests then pass such text
 * through a database row, where fromRow yields a cart that holds either its lines or the reason
 * they could not be read.
 */
#include "features/billing/data/held_cart.h"
#include "features/billing/data/held_cart_codec.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace morvado {
namespace {

// A tea with one add-on, as the register holds it.
CartItem masalaTea() {
  // The total test expects 2 × 25 = 50 for this tea, so the add-on's extraPrice of 5 is carried
  // along but not added to the price.
  return CartItem{.item = Item{.id = 12,
                               .name = QStringLiteral("Masala Tea (+Ginger)"),
                               .categoryId = 3,
                               .price = 25,
                               .taxPercent = 5,
                               .unlimitedStock = true,
                               .isActive = true,
                               .sellUnit = QStringLiteral("NOS")},
                  .quantity = 2,
                  .priceIncludesTax = true,
                  .modifiers = {{.id = 4, .name = QStringLiteral("Ginger"), .extraPrice = 5}}};
}

// Unset optionals are written as null instead of being left out, and whole amounts keep a decimal:
// 25 becomes 25.0, while ids stay integers. isActive and the stock fields have no key, so decoding
// has to take them from defaults or live rows.
const char* const kMasalaTeaText =
    R"json([{"id":12,"name":"Masala Tea (+Ginger)","code":null,"categoryId":3,"price":25.0,"taxPercent":5.0,)json"
    R"json("discountPercent":0.0,"discountAmount":0.0,"hsnCode":null,"imagePath":null,"unlimitedStock":true,)json"
    R"json("itemPriceIncludesTax":false,"sellUnit":"NOS","costPrice":null,"qty":2.0,"priceIncludesTax":true,)json"
    R"json("modifiers":[{"id":4,"name":"Ginger","extraPrice":5.0}],"presetQuantity":null}])json";

// Every field set, with texts that need escapes and numbers at the edges of the plain form.
CartItem awkwardLine() {
  // 0.1 + 0.2 is not the double 0.3 and needs 17 significant digits to come back unchanged.
  // 0.000001 and 1e-7 sit on either side of the switch from plain to exponent form. The space
  // after \x01 ends the hex escape, which would otherwise take in hex digits that follow.
  return CartItem{.item = Item{.id = -3,
                               .name = QStringLiteral("Tea \"Special\" \\ 1\n\t\x01 चाय ☕"),
                               .code = QStringLiteral("8901"),
                               .categoryId = 9,
                               .price = 0.1 + 0.2,
                               .taxPercent = 12.5,
                               .discountPercent = 2.5,
                               .discountAmount = 1e-7,
                               .hsnCode = QStringLiteral("0902"),
                               .imagePath = QStringLiteral("C:\\pics\\tea.jpg"),
                               .unlimitedStock = false,
                               .isActive = true,
                               .priceIncludesTax = true,
                               .sellUnit = QStringLiteral("KGS"),
                               .costPrice = 1e21},
                  .quantity = 0.000001,
                  .priceIncludesTax = false,
                  .modifiers = {{.id = 1, .name = QStringLiteral("Cup"), .extraPrice = 0},
                                {.id = 2, .name = QStringLiteral("Lid"), .extraPrice = -1.5}},
                  .presetQuantity = 0.5};
}

const char* const kAwkwardText =
    R"json([{"id":-3,"name":"Tea \"Special\" \\ 1\n\t\u0001 चाय ☕","code":"8901","categoryId":9,)json"
    R"json("price":0.30000000000000004,"taxPercent":12.5,"discountPercent":2.5,"discountAmount":1e-7,"hsnCode":"0902",)json"
    R"json("imagePath":"C:\\pics\\tea.jpg","unlimitedStock":false,"itemPriceIncludesTax":true,"sellUnit":"KGS",)json"
    R"json("costPrice":1e+21,"qty":0.000001,"priceIncludesTax":false,"modifiers":[{"id":1,"name":"Cup","extraPrice":0.0},)json"
    R"json({"id":2,"name":"Lid","extraPrice":-1.5}],"presetQuantity":0.5}])json";

QString utf8Text(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(HeldCartCodec, GoldenTexts) {
  // Whole texts are compared, so a change of key order or number form fails here even if decoding
  // would still accept it.
  EXPECT_EQ(HeldCartCodec::encode({}), QStringLiteral("[]"));
  EXPECT_EQ(HeldCartCodec::encode({masalaTea()}), utf8Text(kMasalaTeaText));
  EXPECT_EQ(HeldCartCodec::encode({awkwardLine()}), utf8Text(kAwkwardText));
}

TEST(HeldCartCodec, RoundTripsByteForByte) {
  const QString held = HeldCartCodec::encode({masalaTea(), awkwardLine(), masalaTea()});
  // The live row is the tea itself, without a cost, so passing it must not alter the text. The
  // awkward line's id of -3 has no row.
  const LiveItems live{{12, masalaTea().item}};
  EXPECT_EQ(HeldCartCodec::encode(HeldCartCodec::decode(held)), held);
  EXPECT_EQ(HeldCartCodec::encode(HeldCartCodec::decode(held, live)), held);

  // Equal texts would not reveal a field that both directions drop, so the decoded fields are
  // checked one by one as well.
  const std::vector<CartItem> lines = HeldCartCodec::decode(utf8Text(kAwkwardText));
  ASSERT_EQ(lines.size(), 1u);
  const CartItem& line = lines[0];
  // unlimitedStock is left out because the default equals the held false. The doubles can be
  // compared exactly since the text carries enough digits to restore the same value.
  EXPECT_EQ(line.item, (Item{.id = -3,
                             .name = QStringLiteral("Tea \"Special\" \\ 1\n\t\x01 चाय ☕"),
                             .code = QStringLiteral("8901"),
                             .categoryId = 9,
                             .price = 0.1 + 0.2,
                             .taxPercent = 12.5,
                             .discountPercent = 2.5,
                             .discountAmount = 1e-7,
                             .hsnCode = QStringLiteral("0902"),
                             .imagePath = QStringLiteral("C:\\pics\\tea.jpg"),
                             .isActive = true,
                             .priceIncludesTax = true,
                             .sellUnit = QStringLiteral("KGS"),
                             .costPrice = 1e21}));
  EXPECT_EQ(line.quantity, 0.000001);
  EXPECT_FALSE(line.priceIncludesTax);
  ASSERT_EQ(line.modifiers.size(), 2u);
  EXPECT_EQ(line.modifiers[1].id, 2);
  EXPECT_EQ(line.modifiers[1].name, QStringLiteral("Lid"));
  EXPECT_EQ(line.modifiers[1].extraPrice, -1.5);
  EXPECT_EQ(line.presetQuantity, 0.5);
}

TEST(HeldCartCodec, MissingKeysTakeTheirDefaults) {
  // Both lines give id, name, price and qty, the four keys without a default. The second writes
  // null for some of the others, which must count the same as leaving them out. An empty add-on
  // object still yields an add-on.
  const std::vector<CartItem> lines = HeldCartCodec::decode(QStringLiteral(
      R"json([{"id":7.9,"name":"Rice","price":60,"qty":1,"extra":"ignored","modifiers":[{}]},)json"
      R"json({"id":-7.9,"name":"Typed","price":5,"qty":2,"code":null,"costPrice":null,"modifiers":null}])json"));
  ASSERT_EQ(lines.size(), 2u);
  const Item& rice = lines[0].item;
  EXPECT_EQ(rice.id, 7);  // truncated toward zero
  // Rounding down would give -8, so this tells truncation from floor.
  EXPECT_EQ(lines[1].item.id, -7);
  EXPECT_EQ(rice.categoryId, 1);
  EXPECT_EQ(rice.sellUnit, QStringLiteral("NOS"));
  EXPECT_EQ(rice.taxPercent, 0);
  EXPECT_EQ(rice.discountPercent, 0);
  EXPECT_EQ(rice.discountAmount, 0);
  EXPECT_FALSE(rice.unlimitedStock);
  EXPECT_FALSE(rice.priceIncludesTax);
  EXPECT_TRUE(rice.isActive);
  EXPECT_EQ(rice.code, std::nullopt);
  EXPECT_EQ(rice.costPrice, std::nullopt);
  EXPECT_FALSE(lines[0].priceIncludesTax);
  EXPECT_EQ(lines[0].presetQuantity, std::nullopt);
  ASSERT_EQ(lines[0].modifiers.size(), 1u);
  EXPECT_EQ(lines[0].modifiers[0].id, 0);
  EXPECT_EQ(lines[0].modifiers[0].name, QString());
  EXPECT_EQ(lines[0].modifiers[0].extraPrice, 0);
  EXPECT_TRUE(lines[1].modifiers.empty());
}

TEST(HeldCartCodec, LiveRowsGiveStockAndMissingCostOnly) {
  // Name, price and unlimitedStock differ from the held tea on purpose, so the checks can tell
  // which side won.
  const Item liveTea{.id = 12,
                     .name = QStringLiteral("Renamed Tea"),
                     .price = 99,
                     .stockQty = 40,
                     .unlimitedStock = false,
                     .sortOrder = 5,
                     .costPrice = 40,
                     .lowStockThreshold = 3};
  const LiveItems live{{12, liveTea}};
  const QString held = HeldCartCodec::encode({masalaTea()});

  const CartItem refreshed = HeldCartCodec::decode(held, live).at(0);
  EXPECT_EQ(refreshed.item.name, QStringLiteral("Masala Tea (+Ginger)"));  // as held, not as renamed
  EXPECT_EQ(refreshed.item.price, 25);
  EXPECT_TRUE(refreshed.item.unlimitedStock);
  EXPECT_EQ(refreshed.item.stockQty, 40);
  EXPECT_EQ(refreshed.item.sortOrder, 5);
  EXPECT_EQ(refreshed.item.lowStockThreshold, 3);
  EXPECT_EQ(refreshed.item.costPrice, 40);  // the text had none

  // A cost saved with the line beats the live one: 35 stays although the row says 40.
  CartItem costed = masalaTea();
  costed.item.costPrice = 35;
  EXPECT_EQ(HeldCartCodec::decode(HeldCartCodec::encode({costed}), live).at(0).item.costPrice, 35);

  // The catalogue item is gone: the line still loads as held.
  const CartItem orphan = HeldCartCodec::decode(held, LiveItems{{13, liveTea}}).at(0);
  // The row sits under key 13 and the held id is 12. Nothing matches, though the row's own id is
  // still 12, because the lookup goes by the map's key.
  EXPECT_EQ(orphan.item.stockQty, 0);
  EXPECT_EQ(orphan.item.sortOrder, 0);
  EXPECT_EQ(orphan.item.lowStockThreshold, std::nullopt);
  EXPECT_EQ(orphan.item.costPrice, std::nullopt);
  EXPECT_EQ(orphan.item.price, 25);
}

TEST(HeldCartCodec, UnreadableTextsAreReportedNeverEmptied) {
  // Builds a line that is valid up to its quantity and puts the extra text right after it, so a
  // case spells out just the part under test.
  const auto line = [](const char* extra) {
    return QStringLiteral(R"json([{"id":1,"name":"A","price":1.0,"qty":1.0%1}])json").arg(QString::fromUtf8(extra));
  };
  struct Case {
    QString text;
    const char* reason;
  };
  // Lines are counted from 1, and an error in an add-on names the line that holds it. A null for a
  // required key counts as missing. The id 18446744073709551615 is 2^64 - 1, above the signed
  // limit of 9223372036854775807, so it must be refused and not wrapped. The trailing case closes
  // the list early, leaving complete JSON followed by more characters.
  const Case cases[] = {
      {QString(), "it is not JSON text"},
      {QStringLiteral("null"), "it is not a list of lines"},
      {QStringLiteral(R"json({"id":1})json"), "it is not a list of lines"},
      {QStringLiteral("[1]"), "line 1: it is not an object"},
      {QStringLiteral("[{\"id\":1,"), "it is not JSON text"},
      {line("}] trailing"), "it is not JSON text"},
      {QStringLiteral(R"json([{"id":1,"name":"A","price":1,"qty":1},{"id":2,"name":"B","price":1}])json"),
       "line 2: \"qty\" is missing"},
      {QStringLiteral(R"json([{"id":null,"name":"A","price":1,"qty":1}])json"), "line 1: \"id\" is missing"},
      {QStringLiteral(R"json([{"id":1,"name":"A","qty":1}])json"), "line 1: \"price\" is missing"},
      {QStringLiteral(R"json([{"id":1,"price":1,"qty":1}])json"), "line 1: \"name\" is missing"},
      {QStringLiteral(R"json([{"id":1,"name":"A","price":1,"qty":"2"}])json"), "line 1: \"qty\" is not a number"},
      {QStringLiteral(R"json([{"id":"1","name":"A","price":1,"qty":1}])json"), "line 1: \"id\" is not a number"},
      {QStringLiteral(R"json([{"id":1e30,"name":"A","price":1,"qty":1}])json"),
       "line 1: \"id\" is not a whole number of 64 bits"},
      {QStringLiteral(R"json([{"id":18446744073709551615,"name":"A","price":1,"qty":1}])json"),
       "line 1: \"id\" is not a whole number of 64 bits"},
      {line(R"json(,"code":5)json"), "line 1: \"code\" is not a text"},
      {line(R"json(,"unlimitedStock":"yes")json"), "line 1: \"unlimitedStock\" is not true or false"},
      {line(R"json(,"priceIncludesTax":1)json"), "line 1: \"priceIncludesTax\" is not true or false"},
      {line(R"json(,"costPrice":"40")json"), "line 1: \"costPrice\" is not a number"},
      {line(R"json(,"sellUnit":3)json"), "line 1: \"sellUnit\" is not a text"},
      {line(R"json(,"modifiers":{})json"), "line 1: \"modifiers\" is not a list"},
      {line(R"json(,"modifiers":[1])json"), "line 1: an add-on is not an object"},
      {line(R"json(,"modifiers":[{"name":3}])json"), "line 1: \"name\" is not a text"},
      {line(R"json(,"modifiers":[{"extraPrice":"5"}])json"), "line 1: \"extraPrice\" is not a number"},
  };
  for (const Case& c : cases) {
    try {
      const std::vector<CartItem> lines = HeldCartCodec::decode(c.text);
      // Returning at all is the failure here, whatever the lines hold.
      ADD_FAILURE() << c.text.toStdString() << " read as " << lines.size() << " lines";
    } catch (const HeldCartReadError& error) {
      EXPECT_EQ(std::string(error.what()), "The saved cart cannot be read: " + std::string(c.reason) + ".")
          << c.text.toStdString();
    }
  }
  // A list without lines is a valid cart, so an empty result has to stay distinct from the
  // refusals above.
  EXPECT_TRUE(HeldCartCodec::decode(QStringLiteral("[]")).empty());
  EXPECT_TRUE(HeldCartCodec::decode(QStringLiteral(" [ ] ")).empty());
}

TEST(HeldCartCodec, NumbersJsonCannotHoldAreRefused) {
  // JSON has no token for NaN or infinity, so encode must throw instead of producing text that
  // could not be read back.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    CartItem line = masalaTea();
    line.quantity = bad;
    EXPECT_THROW(HeldCartCodec::encode({line}), std::invalid_argument);
    // Starts again from a good line; otherwise the bad quantity would raise the exception and the
    // add-on's price would go untested.
    line = masalaTea();
    line.modifiers[0].extraPrice = -bad;
    EXPECT_THROW(HeldCartCodec::encode({line}), std::invalid_argument);
  }
}

TEST(HeldCart, TotalIsNotClamped) {
  CartItem a = masalaTea();  // 25 × 2, tax included: 50
  CartItem b = masalaTea();
  b.quantity = 0.333;  // 8.325 -> 8.33
  // 50 + 8.33 - 0.01 = 58.32.
  EXPECT_EQ(HeldCartCodec::total({a, b}, rs("0.01")), rs("58.32"));
  // A discount above the sum of the lines goes through as a negative total: 50 - 80 = -30.
  EXPECT_EQ(HeldCartCodec::total({a}, rs("80")), rs("-30"));

  // The discount now comes from the row: 58.33 - 60 = -1.67.
  const HeldCart held = HeldCart::fromRow(HeldBill{
      .id = 3, .label = QStringLiteral("Table 4"), .itemsJson = HeldCartCodec::encode({a, b}), .discount = 60});
  ASSERT_TRUE(held.isReadable());
  EXPECT_EQ(held.lines().size(), 2u);
  EXPECT_EQ(held.total(), rs("-1.67"));
}

TEST(HeldCart, AnUnreadableRowKeepsItsReasonAndNeverListsAsEmpty) {
  const HeldBill row{.id = 9, .label = QStringLiteral("Held Bill"), .itemsJson = QStringLiteral("[{\"id\":1}]")};
  // fromRow does not throw on a bad text. It returns a cart that keeps the row and the reason, and
  // the exception comes when lines() or total() is called. Price and qty are missing too, but the
  // reason names just the name.
  const HeldCart held = HeldCart::fromRow(row);
  EXPECT_FALSE(held.isReadable());
  EXPECT_EQ(held.readError(), QStringLiteral("The saved cart cannot be read: line 1: \"name\" is missing."));
  EXPECT_EQ(held.row(), row);
  EXPECT_THROW(held.lines(), HeldCartReadError);
  EXPECT_THROW(held.total(), HeldCartReadError);
}

}  // namespace
}  // namespace morvado
