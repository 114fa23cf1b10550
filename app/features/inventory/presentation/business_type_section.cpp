/*
 * Shows the saved business kind and lets the user pick another through a dialog that hosts the
 * picker screen. Reading and changing the kind are static coroutines that hold the section by
 * QPointer, since it may be destroyed while they wait. A change goes through only when the
 * inventory is empty; the kind is then stored, shown and used to seed the sample catalog.
 */
#include "features/inventory/presentation/business_type_section.h"

#include "features/inventory/presentation/business_type_picker_screen.h"
#include "core/database/app_database.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/theme_roles.h"
#include "features/inventory/data/business_type_choices.h"
#include "features/inventory/data/db_seeder.h"
#include "core/widgets/settings_tiles.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

// Returns null for a kind that isn't in the choice list, so callers test the result.
const BusinessTypeChoice* choiceOf(BusinessType kind) {
  for (const BusinessTypeChoice& choice : businessTypeChoices()) {
    if (choice.type == kind) return &choice;
  }
  return nullptr;
}

}  // namespace

BusinessTypeSection::BusinessTypeSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  label_ = new QLabel(this);
  label_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
  line_ = sectionNote(QString(), this);
  auto* change = new QPushButton(QStringLiteral("Change / load sample catalog"), this);
  setButtonKind(change, ButtonKind::elevated);
  column->addWidget(label_);
  column->addWidget(line_);
  column->addWidget(change, 0, Qt::AlignLeft);
  connect(change, &QPushButton::clicked, this, &BusinessTypeSection::openPicker);
  // Fills the labels with the "Not set" text until loadSaved() brings the stored kind.
  showKind(std::nullopt);
  spawn(loadSaved(QPointer(this), &container_));
}

QString BusinessTypeSection::kindText() const { return label_->text() + QLatin1Char('\n') + line_->text(); }

void BusinessTypeSection::showKind(std::optional<BusinessType> kind) {
  // A missing kind and one without a listed choice both end up as null and show the same text.
  const BusinessTypeChoice* choice = kind ? choiceOf(*kind) : nullptr;
  label_->setText(choice ? choice->label : QStringLiteral("Not set"));
  line_->setText(choice ? choice->description
                        : QStringLiteral("No business type saved. You can load a sample catalog if inventory is empty."));
}

Task<void> BusinessTypeSection::loadSaved(QPointer<BusinessTypeSection> self, ProviderContainer* container) {
  const std::optional<BusinessType> kind = co_await container->read(businessTypeServiceProvider)->get();
  if (self) self->showKind(kind);
}

void BusinessTypeSection::openPicker() {
  auto* dialog = new QDialog(window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Business type"));
  dialog->resize(window()->size());
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  QPointer<BusinessTypeSection> self(this);
  layout->addWidget(new BusinessTypePickerScreen(
      {.onSelected =
           [dialog, self, container = &container_](BusinessType kind) {
             // With WA_DeleteOnClose the dialog is deleted later from the event loop, so the
             // picker calling this lambda is still alive when it returns.
             dialog->close();
             if (self) spawn(changeType(self, container, kind));
           },
       .onBack = [dialog] { dialog->close(); },
       .onJoinAsWaiter = {}},
      dialog));
  dialog->open();
}

// The inventory check comes before any write, so a refusal leaves both the stored kind and the
// labels as they were. The container is a raw pointer used again after the first wait, so it must
// outlive the coroutine.
Task<void> BusinessTypeSection::changeType(QPointer<BusinessTypeSection> self, ProviderContainer* container,
                                           BusinessType kind) {
  const DbSeeder seeder(container->read(appDatabaseProvider));
  const bool empty = co_await seeder.isInventoryEmpty();
  if (!empty) {
    showAppSnackBar(QStringLiteral("Clear all categories and items first, or keep your current catalog. Business type "
                                   "can only load sample data when inventory is empty."),
                    QColor(0xEF, 0x6C, 0x00), std::chrono::seconds(4));
    co_return;
  }
  co_await container->read(businessTypeServiceProvider)->set(kind);
  if (self) self->showKind(kind);
  co_await seeder.seed(kind);
  const BusinessTypeChoice* choice = choiceOf(kind);
  // If the section has gone, the kind is still stored and the catalog seeded; only the message is
  // left out.
  if (self && choice) {
    showAppSnackBar(QStringLiteral("Loaded ") + choice->label + QStringLiteral(" sample catalog"), kSnackBarGreen);
  }
}

}  // namespace morvado
