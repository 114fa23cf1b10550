// One item's price labels: a preview of the label, the barcode type, the
// label size and 1 to 100 copies, then print. Closes after a print that went
// out; a failure keeps it open with its choices.
#pragma once

#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/hardware/data/label_size.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <array>
#include <optional>

namespace morvado {

inline constexpr int kMaxLabelCopies = 100;

QString labelTypeName(LabelBarcodeType type);
// "Print 1 Label", "Print 3 Labels".
QString printLabelsText(int copies);
// "1 label sent to printer", "3 labels sent to printer".
QString labelsSentText(int copies);

// The label's barcode drawn for the screen, or the reason it cannot be drawn
// ("Invalid data for EAN-13", or why an EAN-13 code would scan as another).
class BarcodePreview : public QWidget {
 public:
  explicit BarcodePreview(QWidget* parent = nullptr);

  void show(LabelBarcodeType type, const QString& data, QSize size);
  std::optional<QString> problem() const { return problem_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  LabelBarcodeType type_ = LabelBarcodeType::code128;
  QString data_;
  std::optional<QString> problem_;
};

class LabelPrintDialog : public QDialog {
 public:
  LabelPrintDialog(ProviderContainer& container, Item item, QWidget* parent = nullptr);

  void chooseType(LabelBarcodeType type);
  void chooseSize(LabelSize size);
  void addCopy();
  void removeCopy();
  void print();

  int copies() const { return copies_; }
  LabelBarcodeType barcodeType() const { return type_; }
  LabelSize labelSize() const { return size_; }
  QPushButton* printButton() const { return print_; }
  QPushButton* plusButton() const { return plus_; }
  QPushButton* minusButton() const { return minus_; }
  BarcodePreview* preview() const { return preview_; }
  // Which code an EAN-13 label of a twelve-digit code prints; hidden otherwise.
  QLabel* printedCodeNote() const { return printedCodeNote_; }

 private:
  static Task<void> runPrint(QPointer<LabelPrintDialog> self, ProviderContainer* container, Item item,
                             LabelBarcodeType type, LabelSize size, int copies);
  void refresh();

  ProviderContainer& container_;
  Item item_;
  LabelBarcodeType type_ = LabelBarcodeType::code128;
  LabelSize size_ = LabelSize::medium;
  int copies_ = 1;
  bool printing_ = false;
  std::array<QPushButton*, 3> typeCards_{};
  BarcodePreview* preview_;
  QLabel* printedCodeNote_;
  QComboBox* sizes_;
  QLabel* copiesLabel_;
  QPushButton* minus_;
  QPushButton* plus_;
  QPushButton* print_;
};

Task<void> showLabelPrintDialog(QPointer<QWidget> parent, ProviderContainer* container, Item item);

}  // namespace morvado
