// The panels a hub shows without knowing the features that own them: each is
// built by its key, and the list keeps the order it was given. A hub declares
// the provider of its registry; app/ defines it, so the register, posctl and
// every test container show the same sections.
//
//   const SectionRegistry sections({{QStringLiteral("sec_printer"), buildSection<PrinterConnectionSection>}});
//   QWidget* body = sections.build(QStringLiteral("sec_printer"), container, parent);
#pragma once

#include "core/providers/provider_container.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace morvado {

struct SectionEntry {
  QString key;
  std::function<QWidget*(ProviderContainer&, QWidget* parent)> build;
};

class SectionRegistry {
 public:
  explicit SectionRegistry(std::vector<SectionEntry> entries) : entries_(std::move(entries)) {}

  // None when no section has that key.
  QWidget* build(const QString& key, ProviderContainer& container, QWidget* parent) const;
  const std::vector<SectionEntry>& entries() const { return entries_; }

 private:
  std::vector<SectionEntry> entries_;
};

template <class Section>
QWidget* buildSection(ProviderContainer& container, QWidget* parent) {
  return new Section(container, parent);
}

}  // namespace morvado
