// The "Open shift" dialog: asks for the cash counted into the drawer and opens a
// shift with it, or gives the shift already open. Cancelling writes nothing.
//
//   std::optional<std::int64_t> shift = co_await showOpenShiftDialog(screen, &container);
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class QLineEdit;

namespace morvado {

class OpenShiftDialog : public QDialog {
  Q_OBJECT

 public:
  explicit OpenShiftDialog(QWidget* parent = nullptr);

  QLineEdit* openingCashField() const { return field_; }

 private:
  QLineEdit* field_;
};

// Cash as typed into the shift dialogs; text that is no number counts as 0.
double parseCashAmount(const QString& text);

// The id of the open shift, or none when cancelled (or the host went meanwhile).
Task<std::optional<std::int64_t>> showOpenShiftDialog(QPointer<QWidget> host, ProviderContainer* container);

}  // namespace morvado
