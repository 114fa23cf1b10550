/*
 * Keeps exactly one content widget in the area and swaps it as the state goes from waiting to
 * failed or shown.
 */
#include "features/reports/presentation/report_area.h"

#include "core/widgets/circular_progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace morvado {

ReportArea::ReportArea(QString name, QWidget* parent, QString errorPrefix)
    : QWidget(parent), errorPrefix_(std::move(errorPrefix)) {
  setObjectName(name);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  showWaiting();
}

void ReportArea::replace(QWidget* content) {
  // Null on the first call, made from the constructor. Deleting later lets a widget be replaced
  // while one of its own signal handlers is still running.
  if (content_) content_->deleteLater();
  content_ = content;
  content_->setParent(this);
  column_->addWidget(content_);
  content_->show();
}

void ReportArea::showWaiting() {
  state_ = State::waiting;
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 16, 0, 16);
  row->addWidget(new CircularProgressIndicator(28, 3, holder), 0, Qt::AlignCenter);
  replace(holder);
}

void ReportArea::show(QWidget* content) {
  state_ = State::shown;
  replace(content);
}

void ReportArea::showFailure(const QString& error) {
  state_ = State::failed;
  // Stored without the prefix, so errorText() returns the bare error while the label shows both.
  error_ = error;
  auto* label = new QLabel(errorPrefix_ + error);
  label->setObjectName(QStringLiteral("reportAreaError"));
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color: #E53E3E;"));
  replace(label);
}

}  // namespace morvado
