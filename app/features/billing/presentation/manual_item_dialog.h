// The manual item dialog of the scanner mode: a product code (typed, or a
// barcode the scanner could not read) and a whole quantity put a catalogue
// item on the bill in one add. While the code is typed it shows whose code it
// is; a retail barcode not in the catalogue is looked up online.
//
//   showManualItemDialog(screen, container);
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/providers/provider_container.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace morvado {

// The quantity the field gives: a whole number, anything else counts as 1.
int manualItemQuantity(const QString& text);

class ManualItemDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ManualItemDialog(ProviderContainer& container, QWidget* parent = nullptr);

  void addToCart();
  void increment();
  void decrement();

  QLineEdit* codeField() const { return code_; }
  QLineEdit* quantityField() const { return quantity_; }
  // Empty when none is shown.
  QString foundText() const;
  QString errorText() const;
  bool lookingUp() const { return lookups_ > 0; }

 private:
  static Task<void> lookUp(QPointer<ManualItemDialog> self, ProviderContainer* container, QString code, int run);
  static Task<void> add(QPointer<ManualItemDialog> self, ProviderContainer* container, QString code, int quantity);
  void startLookUp();
  void showFound(const QString& text);
  void showError(const QString& text);

  ProviderContainer& container_;
  int lookupRun_ = 0;  // only the newest look-up shows what it found
  int lookups_ = 0;    // look-ups still running
  bool adding_ = false;
  QLineEdit* code_;
  QLineEdit* quantity_;
  QWidget* foundBox_;
  QLabel* found_;
  QWidget* errorBox_;
  QLabel* error_;
  QLabel* busy_;
};

}  // namespace morvado
