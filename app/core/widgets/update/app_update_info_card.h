// The update card of the settings and the support screen: the installed
// version, "Software updates" with what the last check found (tap to check
// again), and, while an update is offered, what is new and the row that
// installs it (or opens the download page when there is no installer).
//
//   column->addWidget(new AppUpdateInfoCard(container, page));
#pragma once

#include "core/providers/provider_container.h"
#include "core/services/update/update_notifier.h"
#include "core/utils/subscription.h"
#include "core/widgets/card.h"

#include <QPointer>

class QLabel;

namespace morvado {

class CircularProgressIndicator;
class MaterialIcon;
class UpdateCardRow;

class AppUpdateInfoCard : public Card {
  Q_OBJECT

 public:
  // `updates`: whose check the card shows, the register's own unless given.
  explicit AppUpdateInfoCard(ProviderContainer& container, QWidget* parent = nullptr,
                             std::shared_ptr<UpdateNotifier> updates = nullptr);

  // What the "Software updates" row says under its title.
  static QString updateSubtitle(const UpdateState& state);
  // "v1.4.2+37", or "v1.4.2" without a build number.
  static QString versionText(const QString& version, const QString& buildNumber);

  UpdateCardRow* checkRow() const { return checkRow_; }
  UpdateCardRow* downloadRow() const { return downloadRow_; }

 private:
  void showState(const UpdateState& state);
  static Task<void> checkAgain(QPointer<AppUpdateInfoCard> self, std::shared_ptr<UpdateNotifier> updates,
                               ProviderContainer* container);
  void download();

  ProviderContainer& container_;
  std::shared_ptr<UpdateNotifier> updates_;
  Subscription watch_;
  UpdateCardRow* checkRow_;
  CircularProgressIndicator* checking_;
  MaterialIcon* checkIcon_;
  QLabel* newBadge_;
  MaterialIcon* chevron_;
  QWidget* notesDivider_;
  QWidget* notes_;
  QLabel* notesTitle_;
  QLabel* notesText_;
  QWidget* downloadDivider_;
  UpdateCardRow* downloadRow_;
  MaterialIcon* downloadIcon_;
};

// One row of the card: a leading sign, a title over a subtitle, a trailing
// sign; a clickable row reacts to a click or Enter.
class UpdateCardRow : public QWidget {
  Q_OBJECT

 public:
  UpdateCardRow(const QString& title, QWidget* parent);

  void addLeading(QWidget* widget);
  void addTrailing(QWidget* widget);
  void setTitle(const QString& text);
  void setSubtitle(const QString& text, const QColor& colour = QColor());
  void setClickable(bool clickable);
  bool clickable() const { return clickable_; }
  QString titleText() const;
  QString subtitleText() const;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* leading_;
  QWidget* trailing_;
  QLabel* title_;
  QLabel* subtitle_;
  bool clickable_ = false;
};

}  // namespace morvado
