/*
 * Sorts the lines of bills and credit notes into the GSTR-1 tables and adds them to the GSTR-3B
 * sums of one GstReturnData, filled in place. For a document, supplyOf first settles place,
 * direction and registration; a line's value and tax then go to the period sums, to one of three
 * tables (registered, large or grouped) and to an HSN row. Hash indexes map a text key to a row's
 * position, so a repeated key adds to the row made first. Credit notes take the same path with the
 * sign turned where they reduce sales. HSN quantities wait as whole thousandths beside their rows
 * until finish() writes them and adds its warnings.
 */
#include "features/gst/data/gst_return_builder.h"

#include "domain/gst_identification_number.h"
#include "features/gst/data/gst_returns.h"

#include <cmath>

namespace morvado {

namespace {

// Strictly more than one lakh rupees: a bill of exactly 1,00,000 is a small one.
const Money kLargeInvoiceLimit = Money::fromPaise(100000 * 100);

// No separator is written while the key is still empty, so an empty place of supply leaves the
// rate alone as the key, which differs from "29|" and the same rate.
QString joinedKey(std::initializer_list<QString> parts) {
  QString key;
  for (const QString& part : parts) {
    if (!key.isEmpty()) key += u'|';
    key += part;
  }
  return key;
}

// Blank text counts as absent, so a field holding only spaces takes the same fallback as a null
// one.
std::optional<QString> presentText(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// 128 bits wide, so that lineValue multiplies a document total in paise by a million without
// leaving 128-bit arithmetic.
constexpr __int128 kMillion = 1'000'000;

// A rate in ten-thousandths of a percent, so equal rates are equal (18 % is 180000).
std::int64_t ratePartsPerMillion(double taxPercent) {
  // llround has no defined result for NaN or infinity, so such a rate counts as 0 %.
  if (!std::isfinite(taxPercent)) return 0;
  return std::llround(taxPercent * 10000);
}

// Tests the rounded rate, as lineValue does, so both agree on what is taxed: 0.00001 % rounds to 0
// and is nil-rated.
bool taxedRate(double rate) { return ratePartsPerMillion(rate) > 0; }

// What a line adds to the return, unrounded: its total scaled to its document's total (a bill discount spread over
// the lines in proportion), and the taxable value inside it at its rate; the tax is the rest.
struct LineValue {
  UnroundedAmount value;
  UnroundedAmount taxable;

  UnroundedAmount tax() const { return value - taxable; }
};

// `linesSum` 0 or less: the line as it is (a credit note's refund, a bill whose lines add up to nothing).
LineValue lineValue(const GstDocumentLine& line, Money documentTotal, Money linesSum) {
  const bool scaled = linesSum > Money();
  const __int128 up = scaled ? documentTotal.paise() : 1;
  const __int128 down = scaled ? linesSum.paise() : 1;
  LineValue value{.value = UnroundedAmount::ofRatio(line.total, up, down), .taxable = {}};
  const std::int64_t rate = ratePartsPerMillion(line.taxPercent);
  // Scaling and tax removal share one ratio, so nothing is rounded between them. Lines of 118.00
  // and 82.00 on a bill of 180.00: the first is worth 118 × 180 / 200 = 106.20; at 18 % its
  // taxable part is 106.20 / 1.18 = 90.00 and its tax 16.20.
  value.taxable = rate > 0 ? UnroundedAmount::ofRatio(line.total, up * kMillion, down * (kMillion + rate)) : value.value;
  return value;
}

// Finds the row of a key, calling `make` only when the key is new. The index holds positions
// because push_back may move the rows; for the same reason the returned reference is good only
// until the next row is added to that vector.
template <class Row>
Row& rowFor(QHash<QString, std::size_t>& index, std::vector<Row>& rows, const QString& key,
            const std::function<Row()>& make) {
  auto found = index.find(key);
  if (found == index.end()) {
    rows.push_back(make());
    found = index.insert(key, rows.size() - 1);
  }
  return rows[*found];
}

}  // namespace

// Tax within the state is kept whole here and halved only when a figure is read, so no line's half
// is rounded by itself. Negative amounts take a return off the sum.
void GstTaxAmounts::add(bool interState, UnroundedAmount taxable, UnroundedAmount tax) {
  taxable_ += taxable;
  (interState ? igst_ : withinState_) += tax;
}

GstTaxAmounts& GstTaxAmounts::operator+=(const GstTaxAmounts& other) {
  taxable_ += other.taxable_;
  igst_ += other.igst_;
  withinState_ += other.withinState_;
  return *this;
}

// Keeps a reference to `data`, which must outlive the builder.
GstReturnBuilder::GstReturnBuilder(GstReturnData& data, std::optional<QString> shopState)
    : data_(data), shopState_(std::move(shopState)) {}

GstReturnBuilder::Supply GstReturnBuilder::supplyOf(const std::optional<QString>& placeOfSupply,
                                                    const std::optional<QString>& gstin) const {
  Supply supply;
  supply.placeOfSupply = presentText(placeOfSupply).value_or(shopState_.value_or(QString()));
  // A blank place of supply has become the shop's own state, so it is never between states; with
  // no shop state known nothing is. Shop "29": place "27" is between states, blank is not.
  supply.interState = shopState_ && !supply.placeOfSupply.isEmpty() && supply.placeOfSupply != *shopState_;
  supply.registered = isValidGstin(gstin);
  return supply;
}

GstB2csGroup& GstReturnBuilder::b2csGroup(const QString& placeOfSupply, double rate) {
  return rowFor<GstB2csGroup>(b2csGroups_, data_.b2cs, joinedKey({placeOfSupply, gstReturnRateKey(rate)}), [&] {
    return GstB2csGroup{placeOfSupply, rate, {}};
  });
}

GstTaxAmounts& GstReturnBuilder::interStateUnregistered(const QString& stateCode) {
  return rowFor<GstStateAmounts>(stateRows_, data_.interStateUnregistered, stateCode,
                                 [&] {
                                   return GstStateAmounts{stateCode, {}};
                                 })
      .amounts;
}

// Returns a position, not a reference, because the caller needs it in two vectors: the rows and
// their quantities, which grow together here. One index serves both tables, so the key starts with
// "b" or "c" and the position holds only for the table that `registered` chose.
std::size_t GstReturnBuilder::hsnRow(bool registered, const GstDocumentLine& line) {
  const QString code = presentText(line.hsnCode).value_or(QStringLiteral("NA"));
  const QString uqc = uqcFor(line.sellUnit);
  std::vector<GstHsnRow>& rows = registered ? data_.hsnB2b : data_.hsnB2c;
  std::vector<std::int64_t>& quantities = registered ? hsnB2bQuantities_ : hsnB2cQuantities_;
  const QString key =
      joinedKey({registered ? QStringLiteral("b") : QStringLiteral("c"), code, gstReturnRateKey(line.taxPercent), uqc});
  auto found = hsnRows_.find(key);
  if (found == hsnRows_.end()) {
    rows.push_back({code, uqc, line.taxPercent, line.itemName, 0, {}, {}});
    quantities.push_back(0);
    found = hsnRows_.insert(key, rows.size() - 1);
  }
  return *found;
}

void GstReturnBuilder::addBill(const GstSoldBill& bill) {
  ++data_.invoiceCount;
  const Supply supply = supplyOf(bill.placeOfSupply, bill.customerGstin);
  // Counts bills, not lines, and only those where a GSTIN was entered; a blank one is an ordinary
  // unregistered buyer.
  if (!supply.registered && presentText(bill.customerGstin)) ++invalidBuyerGstins_;
  const bool large = !supply.registered && supply.interState && bill.total > kLargeInvoiceLimit;
  const QString invoiceNo = bill.invoiceNo.value_or(QString::number(bill.billNumber.value_or(bill.id)));
  const std::optional<QString> gstin =
      supply.registered ? std::optional<QString>(bill.customerGstin->trimmed().toUpper()) : std::nullopt;

  // The whole sum is needed before the first line can be scaled, hence two passes.
  Money linesSum;
  for (const GstDocumentLine& line : bill.lines) linesSum += line.total;
  for (const GstDocumentLine& line : bill.lines) {
    const LineValue value = lineValue(line, bill.total, linesSum);
    const auto add = [&](GstTaxAmounts& amounts) { amounts.add(supply.interState, value.taxable, value.tax()); };
    if (taxedRate(line.taxPercent)) {
      add(data_.totals);
      if (supply.interState && !supply.registered) interStateUnregistered(supply.placeOfSupply).add(true, value.taxable, value.tax());
    } else {
      // A nil-rated line stays out of the taxed totals and the state rows, but still goes on to
      // the invoice or grouped table and the HSN summary below.
      data_.nilRated += value.value;
    }

    const auto invoiceRow = [&] {
      return GstInvoiceRateRow{.billId = bill.id,
                               .invoiceNo = invoiceNo,
                               .date = bill.time,
                               .invoiceValue = bill.total,
                               .placeOfSupply = supply.placeOfSupply,
                               .rate = line.taxPercent,
                               .gstin = gstin,
                               .customerName = bill.customerName};
    };
    // One row per bill and rate: two lines at 18 % share a row, and a line at 5 % on the same bill
    // opens another.
    const QString rowKey = joinedKey({QString::number(bill.id), gstReturnRateKey(line.taxPercent)});
    if (supply.registered) {
      add(rowFor<GstInvoiceRateRow>(b2bRows_, data_.b2b, rowKey, invoiceRow).amounts);
    } else if (large) {
      add(rowFor<GstInvoiceRateRow>(b2clRows_, data_.b2cl, rowKey, invoiceRow).amounts);
    } else {
      add(b2csGroup(supply.placeOfSupply, line.taxPercent).amounts);
    }

    // Must come before the reference below is taken, since it may add a row and move the others.
    const std::size_t hsn = hsnRow(supply.registered, line);
    GstHsnRow& row = (supply.registered ? data_.hsnB2b : data_.hsnB2c)[hsn];
    (supply.registered ? hsnB2bQuantities_ : hsnB2cQuantities_)[hsn] += line.quantityThousandths;
    row.value += value.value;
    add(row.amounts);
    if (!presentText(line.hsnCode)) ++linesWithoutHsn_;
  }
}

void GstReturnBuilder::addCreditNote(const GstCreditNote& note) {
  // When the sold bill is gone, these fields are empty and its total is 0, so the note counts as a
  // small unregistered one in the shop's own state.
  const Supply supply = supplyOf(note.soldPlaceOfSupply, note.soldGstin);
  const QString noteNo = note.creditNoteNo.value_or(QStringLiteral("CN-") + QString::number(note.id));
  // The sold bill's total decides, not the refund: 500 returned from an interstate bill of
  // 1,50,000 is still a large one. Registration need not be tested here because that branch comes
  // first below.
  const bool large = supply.interState && note.soldTotal > kLargeInvoiceLimit;
  const std::optional<QString> gstin =
      supply.registered ? std::optional<QString>(note.soldGstin->trimmed().toUpper()) : std::nullopt;

  for (const GstDocumentLine& line : note.lines) {
    // The refund as it is, taken off the sales; a note's own rows carry it positive.
    const LineValue value = lineValue(line, Money(), Money());
    const auto add = [&](GstTaxAmounts& amounts) { amounts.add(supply.interState, value.taxable, value.tax()); };
    // Period sums, grouped sales and HSN rows are reduced through this; the note's own rows use
    // `add`.
    const auto subtract = [&](GstTaxAmounts& amounts) {
      amounts.add(supply.interState, -value.taxable, -value.tax());
    };
    if (taxedRate(line.taxPercent)) {
      subtract(data_.totals);
      if (supply.interState && !supply.registered) {
        interStateUnregistered(supply.placeOfSupply).add(true, -value.taxable, -value.tax());
      }
    } else {
      data_.nilRated -= value.value;
    }

    const auto noteRow = [&] {
      return GstNoteRow{.returnId = note.id,
                        .noteNo = noteNo,
                        .date = note.time,
                        .noteValue = note.refundTotal,
                        .placeOfSupply = supply.placeOfSupply,
                        .rate = line.taxPercent,
                        .gstin = gstin,
                        .customerName = note.soldCustomerName};
    };
    const QString rowKey = joinedKey({QString::number(note.id), gstReturnRateKey(line.taxPercent)});
    if (supply.registered) {
      add(rowFor<GstNoteRow>(cdnrRows_, data_.cdnr, rowKey, noteRow).amounts);
    } else if (large) {
      add(rowFor<GstNoteRow>(cdnurRows_, data_.cdnur, rowKey, noteRow).amounts);
    } else {
      // A small note has no row of its own. If the period has no sales in that group, the group is
      // opened at zero and ends negative.
      subtract(b2csGroup(supply.placeOfSupply, line.taxPercent).amounts);
    }

    // Likewise opens a row when nothing matching was sold in the period, leaving its quantity and
    // value below zero.
    const std::size_t hsn = hsnRow(supply.registered, line);
    GstHsnRow& row = (supply.registered ? data_.hsnB2b : data_.hsnB2c)[hsn];
    (supply.registered ? hsnB2bQuantities_ : hsnB2cQuantities_)[hsn] -= line.quantityThousandths;
    row.value -= value.value;
    subtract(row.amounts);
  }
}

// Rows and quantities share positions, so the loops rely on both having grown only in hsnRow. Sums
// of whole thousandths are exact and are divided once: 1500 becomes 1.5. A second call would
// repeat the warnings.
void GstReturnBuilder::finish() {
  for (std::size_t i = 0; i < data_.hsnB2b.size(); ++i) data_.hsnB2b[i].quantity = hsnB2bQuantities_[i] / 1000.0;
  for (std::size_t i = 0; i < data_.hsnB2c.size(); ++i) data_.hsnB2c[i].quantity = hsnB2cQuantities_[i] / 1000.0;
  if (linesWithoutHsn_ > 0) {
    data_.warnings.push_back(QString::number(linesWithoutHsn_) +
                             QStringLiteral(" sold line(s) have no HSN code — they are reported as \"NA\". "
                                            "Add HSN codes in Inventory."));
  }
  if (invalidBuyerGstins_ > 0) {
    data_.warnings.push_back(QString::number(invalidBuyerGstins_) +
                             QStringLiteral(" invoice(s) carry a buyer GSTIN that is not valid — they are reported "
                                            "as sales to unregistered buyers."));
  }
}

}  // namespace morvado
