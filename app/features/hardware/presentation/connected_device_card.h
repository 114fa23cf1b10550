// The card both printer panels show for the connected printer: an icon, the
// small header "Connected Device", the name, an optional status line and the
// actions at its end.
#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include <optional>

namespace morvado {

class ConnectedDeviceCard : public QFrame {
 public:
  ConnectedDeviceCard(const QString& icon, const QString& name, const std::optional<QString>& statusLine,
                      const QList<QWidget*>& actions, QWidget* parent = nullptr);
};

}  // namespace morvado
