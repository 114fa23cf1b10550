// The dialog that offers a newer version of the register: the versions, what
// is new, and "Later" / "Update now" (or "Download for Windows"). A mandatory
// update has no "Later" and cannot be closed by Escape.
//
//   co_await maybeShowUpdateDialog(shell, &container);   // only when an update is there and not put off
#pragma once

#include "core/providers/provider_container.h"
#include "core/services/update/update_notifier.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace morvado {

class UpdateDialog : public QDialog {
  Q_OBJECT

 public:
  UpdateDialog(std::shared_ptr<UpdateNotifier> updates, ProviderContainer* container, QWidget* parent = nullptr);

  QPushButton* laterButton() const { return later_; }
  QPushButton* updateButton() const { return update_; }

 protected:
  void reject() override;

 private:
  void refresh(const UpdateState& state);

  std::shared_ptr<UpdateNotifier> updates_;
  ProviderContainer* container_;
  Subscription watch_;
  QLabel* versions_;
  QLabel* required_;
  QLabel* notes_;
  QLabel* warning_;
  QPushButton* later_;
  QPushButton* update_;
};

Task<void> showUpdateDialog(QWidget* parent, ProviderContainer* container);
Task<void> maybeShowUpdateDialog(QWidget* parent, ProviderContainer* container);

// Opens the download page in the browser; false with a message when it cannot.
Task<bool> openUpdateDownloadUrl(QPointer<QWidget> context, ProviderContainer* container, QString url);

}  // namespace morvado
