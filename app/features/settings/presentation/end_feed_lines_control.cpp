/*
 * Lets the user step the end feed count one line at a time. A click only sends the new count to
 * the notifier; the labels and the buttons' enabled state change when the provider's listener
 * calls showLines(), so the display follows the stored count even when it is changed elsewhere.
 */
#include "features/settings/presentation/end_feed_lines_control.h"

#include "core/utils/subscription.h"
#include "core/widgets/theme_roles.h"
#include "features/settings/data/receipt_output_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace morvado {

namespace {

// Zero and one get their own wording, so 1 gives "1 line" and 4 gives "4 lines".
QString feedCaption(int lines) {
  if (lines == 0) return QStringLiteral("No feed");
  if (lines == 1) return QStringLiteral("1 line");
  return QString::number(lines) + QStringLiteral(" lines");
}

}  // namespace

EndFeedLinesControl::EndFeedLinesControl(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  minus_ = new QPushButton(QStringLiteral("−"), this);
  minus_->setObjectName(QStringLiteral("endFeedMinus"));
  minus_->setAccessibleName(QStringLiteral("Fewer lines"));
  count_ = new QLabel(this);
  count_->setFixedWidth(40);
  count_->setAlignment(Qt::AlignCenter);
  plus_ = new QPushButton(QStringLiteral("+"), this);
  plus_->setObjectName(QStringLiteral("endFeedPlus"));
  plus_->setAccessibleName(QStringLiteral("More lines"));
  caption_ = new QLabel(this);
  setTextStyle(caption_, TextStyle::bodySmall);
  for (QPushButton* button : {minus_, plus_}) {
    setButtonKind(button, ButtonKind::outlined);
    // A one-character button: the outlined kind's wide padding would leave its sign no room.
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
    button->setFixedSize(40, 36);
  }
  row->addWidget(minus_);
  row->addWidget(count_);
  row->addWidget(plus_);
  row->addSpacing(12);
  row->addWidget(caption_);
  row->addStretch();

  // The count is read at the click, not remembered here: a stored 3 sends 2. The lambda holds the
  // container by reference, so the container must outlive this widget.
  connect(minus_, &QPushButton::clicked, this, [&container] {
    spawn(container.notifier(endFeedLinesProvider)->set(container.read(endFeedLinesProvider) - 1));
  });
  connect(plus_, &QPushButton::clicked, this, [&container] {
    spawn(container.notifier(endFeedLinesProvider)->set(container.read(endFeedLinesProvider) + 1));
  });
  showLines(container.read(endFeedLinesProvider));
  keepUntilDestroyed(this, container.listen(endFeedLinesProvider, [this](int lines) { showLines(lines); }));
}

QString EndFeedLinesControl::caption() const { return caption_->text(); }

// Minus is off at 0 and plus at kMaxLines, so a click cannot ask for a count beyond either end.
void EndFeedLinesControl::showLines(int lines) {
  count_->setText(QString::number(lines));
  caption_->setText(feedCaption(lines));
  minus_->setEnabled(lines > 0);
  plus_->setEnabled(lines < EndFeedLinesNotifier::kMaxLines);
}

}  // namespace morvado
