// The register's "KOT" button: the counter cart printed whole as a kitchen
// ticket, or the selected table's changes since its last KOT. Shown while KOTs
// are on and the cart has lines; it follows the register's cart itself. Its
// messages show on its own screen (ScreenSnackBars), each behind the one shown.
//
//   header->addWidget(new SendKotButton(container, this));
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QPushButton>

namespace morvado {

class SendKotButton : public QPushButton {
  Q_OBJECT

 public:
  explicit SendKotButton(ProviderContainer& container, QWidget* parent = nullptr);

 private:
  void refresh();
  static Task<void> send(QPointer<SendKotButton> button, ProviderContainer* container);

  ProviderContainer& container_;
};

}  // namespace morvado
