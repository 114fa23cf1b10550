/*
 * Edits the business details and the logo kept in the shop profile. Leaving a text field saves all
 * five fields at once, and picking a logo copies the image into the documents folder before its
 * path is saved. Both ways end in the profile notifier, whose change comes back through the
 * listener and refills the fields and the logo. The widgets are therefore never the source of
 * truth; the profile is.
 */
#include "features/settings/presentation/branding_section.h"

#include "core/logging/app_log.h"
#include "core/providers/core_providers.h"
#include "core/utils/background.h"
#include "core/utils/completer.h"
#include "core/utils/subscription.h"
#include "core/widgets/file_dialog.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "core/widgets/settings_tiles.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kLogoSize = 120;

// Stacks a caption over a field and hands the field to the new box, which then owns it. That is
// why the constructor can create the fields without a parent.
QWidget* labelledField(const QString& label, QWidget* field, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* caption = new QLabel(label, box);
  setInputLabel(caption);
  // Long captions wrap, so two fields side by side still fit a compact window.
  caption->setWordWrap(true);
  column->addWidget(caption);
  field->setParent(box);
  column->addWidget(field);
  return box;
}

// Gives the path of the picked image, or nullopt when the dialog is cancelled or nothing is
// selected.
Task<std::optional<QString>> chooseLogoFile(QWidget* parent) {
  auto* dialog =
      new FileDialog(parent, QStringLiteral("Choose logo"), QString(), QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  Completer<std::optional<QString>> chosen;
  Task<std::optional<QString>> answer = chosen.task();
  // The dialog deletes itself on close, so the selection is read here, while it still exists.
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen](int result) mutable {
    const QStringList files = dialog->selectedFiles();
    chosen.complete(result == QDialog::Accepted && !files.isEmpty() ? std::optional(files.first()) : std::nullopt);
  });
  dialog->open();
  co_return co_await std::move(answer);
}

}  // namespace

// The extension runs from the last dot of the file name: "shop.v2.png" picked at 1700000000000
// gives "<documents>/branding/logo_1700000000000.png". A name without a dot gets no extension.
// Only the path is built; nothing is written.
QString logoCopyPath(const QString& documentsDir, const QString& picked, qint64 nowMillis) {
  const QString name = QFileInfo(picked).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot >= 0 ? name.mid(dot) : QString();
  return documentsDir + QStringLiteral("/branding/logo_") + QString::number(nowMillis) + extension;
}

BrandingSection::BrandingSection(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(20);
  logo_ = new QPushButton(this);
  logo_->setObjectName(QStringLiteral("logoBox"));
  logo_->setFixedSize(kLogoSize, kLogoSize);
  // Leaves 8 pixels on each side of the box: 120 - 16 = 104.
  logo_->setIconSize(QSize(kLogoSize - 16, kLogoSize - 16));
  logo_->setToolTip(QStringLiteral("Change logo"));
  setButtonKind(logo_, ButtonKind::outlined);
  row->addWidget(logo_, 0, Qt::AlignTop);
  connect(logo_, &QPushButton::clicked, this, [this] { spawn(pickLogo(QPointer(this), &container_)); });

  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(16);
  fields->setVerticalSpacing(12);
  name_ = new QLineEdit;
  taxId_ = new QLineEdit;
  taxId_->setPlaceholderText(QStringLiteral("TX-998822-XP"));
  address_ = new QPlainTextEdit;
  address_->setFixedHeight(64);
  footer1_ = new QLineEdit;
  footer1_->setPlaceholderText(QStringLiteral("Thank you for visiting!"));
  footer2_ = new QLineEdit;
  footer2_->setPlaceholderText(QStringLiteral("Please come again"));
  fields->addWidget(labelledField(QStringLiteral("Business Name"), name_, this), 0, 0);
  fields->addWidget(labelledField(QStringLiteral("Tax Registration ID (VAT/GST)"), taxId_, this), 0, 1);
  fields->addWidget(labelledField(QStringLiteral("Store Address"), address_, this), 1, 0, 1, 2);
  fields->addWidget(sectionHeading(QStringLiteral("Receipt bottom text"), this), 2, 0, 1, 2);
  fields->addWidget(sectionNote(QStringLiteral("Printed centered at the bottom of each bill (after payment)."), this), 3, 0, 1, 2);
  fields->addWidget(labelledField(QStringLiteral("Footer line 1"), footer1_, this), 4, 0, 1, 2);
  fields->addWidget(labelledField(QStringLiteral("Footer line 2"), footer2_, this), 5, 0, 1, 2);
  row->addLayout(fields, 1);
  // The filter lets one handler see the focus changes of line edits and the plain text edit alike;
  // a new field must be added here to be saved on leaving.
  for (QWidget* field : std::initializer_list<QWidget*>{name_, taxId_, address_, footer1_, footer2_}) {
    field->installEventFilter(this);
  }

  fillFrom(container_.read(shopProfileProvider));
  // After the change has reached every reader, so a field is never refilled mid-build.
  keepUntilDestroyed(this, container_.listen(shopProfileProvider, [this](const ShopProfile&) {
                       // Passing this as context drops the queued call if the section is destroyed
                       // first. The profile is read when the call runs, so it gets the newest
                       // values even after several quick changes.
                       QTimer::singleShot(0, this, [this] { fillFrom(container_.read(shopProfileProvider)); });
                     }));
}

bool BrandingSection::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) saveFields();
  // The event is passed on rather than swallowed, so the field still handles its own loss of
  // focus.
  return QWidget::eventFilter(watched, event);
}

// Sends all five texts whichever field was left; the logo path isn't among them. Footer lines are
// trimmed, so "  Thank you " is stored as "Thank you", and the refill then shows the trimmed text.
void BrandingSection::saveFields() {
  spawn(container_.notifier(shopProfileProvider)
            ->saveChanges({.shopName = name_->text(),
                           .address = address_->toPlainText(),
                           .taxId = taxId_->text(),
                           .receiptFooterLine1 = footer1_->text().trimmed(),
                           .receiptFooterLine2 = footer2_->text().trimmed()}));
}

void BrandingSection::fillFrom(const ShopProfile& profile) {
  // setText() moves the cursor to the end and clears the selection and undo history, so a field
  // that already shows the right text is left alone.
  const auto replace = [](QLineEdit* field, const QString& text) {
    if (field->text() != text) field->setText(text);
  };
  replace(name_, profile.shopName);
  replace(taxId_, profile.taxId);
  if (address_->toPlainText() != profile.address) address_->setPlainText(profile.address);
  replace(footer1_, profile.receiptFooterLine1);
  replace(footer2_, profile.receiptFooterLine2);
  showLogo(profile.logoPath);
}

// Three results: the shop symbol when no path is set or the file is missing or empty, a warning
// sign when the file can't be decoded as an image, otherwise the picture alone.
void BrandingSection::showLogo(const std::optional<QString>& path) {
  const QFileInfo file(path.value_or(QString()));
  if (!path || !file.exists() || file.size() < 1) {
    logo_->setIcon(QIcon());
    logo_->setText(QStringLiteral("🏪"));
    return;
  }
  QImageReader reader(*path);
  const QImage image = reader.read();
  logo_->setText(image.isNull() ? QStringLiteral("⚠") : QString());
  logo_->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
}

// Picks, copies, then saves. The new picture isn't set here; it arrives through the profile
// listener and showLogo().
Task<void> BrandingSection::pickLogo(QPointer<BrandingSection> self, ProviderContainer* container) {
  std::optional<QString> picked;
  try {
    picked = co_await chooseLogoFile(self);
  } catch (...) {
    AppLog::w(QStringLiteral("Logo picker error"), std::current_exception());
  }
  if (!picked || !self) co_return;
  // QFile::copy() doesn't overwrite an existing file, so the time in the name gives each pick a
  // target of its own.
  const QString target = logoCopyPath(container->read(appPathsProvider).documentsDir, *picked,
                                      container->read(clockProvider)->nowMillis());
  // Source and target are captured by value, so the background work reads nothing from the widget.
  // mkpath() also succeeds when the folder is already there.
  const bool copied = co_await runInBackground([source = *picked, target] {
    return QDir().mkpath(QFileInfo(target).path()) && QFile::copy(source, target);
  });
  // A failed copy ends here, so the profile keeps its earlier logo path and never receives one
  // whose file wasn't written.
  if (!copied || !self) co_return;
  co_await container->notifier(shopProfileProvider)->saveChanges({.logoPath = target});
}

}  // namespace morvado
