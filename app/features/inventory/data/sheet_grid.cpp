/*
 * Builds each refusal sentence from the limit it reports and hands out space for cell texts from
 * large blocks. A reader calls room(), writes into it and then calls keep(); copy() does all three
 * for a text it already has.
 */
#include "features/inventory/data/sheet_grid.h"

#include <algorithm>
#include <string>

namespace morvado {

SheetTooLarge SheetTooLarge::rows() {
  return SheetTooLarge("The sheet is too large to import: more than " + std::to_string(SheetLimits::kMaxRows) + " rows");
}

SheetTooLarge SheetTooLarge::cells() {
  return SheetTooLarge("The sheet is too large to import: more than " + std::to_string(SheetLimits::kMaxCells) +
                       " cells");
}

SheetTooLarge SheetTooLarge::characters() {
  return SheetTooLarge("The sheet is too large to import: more than " + std::to_string(SheetLimits::kMaxTextCharacters) +
                       " characters of text");
}

SheetTooLarge SheetTooLarge::fileSize() {
  return SheetTooLarge("The sheet is too large to import: more than " +
                       std::to_string(SheetLimits::kMaxFileBytes / 1'000'000) + " MB");
}

// Starting again at 0 makes the next room() open a new block, so this copy does not write where
// the other one still does.
SheetText& SheetText::operator=(const SheetText& other) {
  blocks_ = other.blocks_;
  used_ = 0;
  size_ = 0;
  return *this;
}

char16_t* SheetText::room(qsizetype most) {
  // What is left of the old block stays unused; a text longer than a block gets one of its own
  // size.
  if (blocks_.empty() || size_ - used_ < most) {
    size_ = std::max(kBlockCharacters, most);
    blocks_.emplace_back(new char16_t[static_cast<std::size_t>(size_)]);
    used_ = 0;
  }
  return blocks_.back().get() + used_;
}

QStringView SheetText::keep(qsizetype written) {
  const QStringView kept(blocks_.back().get() + used_, written);
  used_ += written;
  return kept;
}

QStringView SheetText::copy(QStringView text) {
  if (text.isEmpty()) return {};
  char16_t* into = room(text.size());
  std::copy(text.utf16(), text.utf16() + text.size(), into);
  return keep(text.size());
}

}  // namespace morvado
