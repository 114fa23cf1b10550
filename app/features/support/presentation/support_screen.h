// The Support page: the app's version and updates, and the ways to reach the
// maker's support team, each with Copy and Open.
#pragma once

#include "core/providers/provider_container.h"

#include <QColor>
#include <QPushButton>
#include <QWidget>

namespace morvado {

class SupportScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kWhatsAppGreen = "#25D366";

  explicit SupportScreen(ProviderContainer& container, QWidget* parent = nullptr);

  QPushButton* copyButton(const QString& card) const;
  QPushButton* openButton(const QString& card) const;

 private:
  void build();
  QWidget* contactCard(QWidget* parent, const QString& label, const QString& value, const QString& icon, const QColor& accent,
                       const QString& link);

  ProviderContainer& container_;
  QWidget* content_ = nullptr;
};

}  // namespace morvado
