// Builds a GstReturnData from the period's bills and credit notes, one document at a time, keeping every table's
// rows in the order first met. Used by GstReturns::computeIn.
#pragma once

#include "features/gst/data/gst_return_data.h"

#include <QHash>

#include <functional>

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

// One line of a sold bill or of a credit note, as stored.
struct GstDocumentLine {
  Money total;  // tax included
  double taxPercent = 0;
  std::int64_t quantityThousandths = 0;
  std::optional<QString> hsnCode;
  QString itemName;
  std::optional<QString> sellUnit;  // as sold; none for a line of no catalogue item whose bill kept no unit
};

struct GstSoldBill {
  std::int64_t id = 0;
  QDateTime time;
  std::optional<QString> invoiceNo;
  std::optional<std::int64_t> billNumber;
  Money total;
  std::optional<QString> customerGstin;
  std::optional<QString> customerName;
  std::optional<QString> placeOfSupply;
  std::vector<GstDocumentLine> lines;
};

// A sales return with the fields of the bill it returns goods from (none, and a total of 0, when that bill is gone).
struct GstCreditNote {
  std::int64_t id = 0;
  QDateTime time;
  Money refundTotal;
  std::optional<QString> creditNoteNo;
  std::optional<QString> soldGstin;
  std::optional<QString> soldCustomerName;
  std::optional<QString> soldPlaceOfSupply;
  Money soldTotal;
  std::vector<GstDocumentLine> lines;
};

class GstReturnBuilder {
 public:
  GstReturnBuilder(GstReturnData& data, std::optional<QString> shopState);

  void addBill(const GstSoldBill& bill);
  void addCreditNote(const GstCreditNote& note);
  // The HSN quantities and the warnings about what was met; call once, after the last document.
  void finish();

 private:
  struct Supply {
    QString placeOfSupply;
    bool interState = false;
    bool registered = false;
  };
  Supply supplyOf(const std::optional<QString>& placeOfSupply, const std::optional<QString>& gstin) const;

  GstB2csGroup& b2csGroup(const QString& placeOfSupply, double rate);
  GstTaxAmounts& interStateUnregistered(const QString& stateCode);
  // The index of the line's row in hsnB2b or hsnB2c, made at zero on first use; its quantity in thousandths is
  // kept beside it until finish().
  std::size_t hsnRow(bool registered, const GstDocumentLine& line);

  GstReturnData& data_;
  std::optional<QString> shopState_;

  QHash<QString, std::size_t> b2bRows_;
  QHash<QString, std::size_t> b2clRows_;
  QHash<QString, std::size_t> b2csGroups_;
  QHash<QString, std::size_t> cdnrRows_;
  QHash<QString, std::size_t> cdnurRows_;
  QHash<QString, std::size_t> stateRows_;
  // Keys of both HSN tables ("b" or "c", code, rate, UQC) to their place and quantity.
  QHash<QString, std::size_t> hsnRows_;
  std::vector<std::int64_t> hsnB2bQuantities_;
  std::vector<std::int64_t> hsnB2cQuantities_;

  std::int64_t linesWithoutHsn_ = 0;
  std::int64_t invalidBuyerGstins_ = 0;
};

}  // namespace morvado
