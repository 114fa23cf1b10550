// The round picture of the cloud account on the Backup & Sync panel: the
// signed-in user's photo, cut to a circle, or a business icon while there is
// none (no user, no photo, or one that could not be fetched).
#pragma once

#include "core/providers/provider_container.h"
#include "core/services/cloud/auth_service.h"
#include "core/utils/task.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace morvado {

class MaterialIcon;

class CloudAccountAvatar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDiameter = 32;

  CloudAccountAvatar(ProviderContainer& container, QWidget* parent = nullptr);

  void showUser(const std::optional<CloudUser>& user);
  bool showsPhoto() const { return !photo_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static Task<void> fetchPhoto(QPointer<CloudAccountAvatar> self, ProviderContainer* container, QString address);

  ProviderContainer& container_;
  MaterialIcon* icon_;
  QString photoAddress_;
  QPixmap photo_;
};

}  // namespace morvado
