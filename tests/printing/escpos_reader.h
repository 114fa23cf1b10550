// An ESC/POS reader of the tests' own, written from the command set as a
// printer understands it, not from the register's code: it takes the bytes as
// sent and says what the printer prints. Text is decoded in the character
// table the job selected (ESC t n; PC437 when it selected none, as a printer
// starts), images come out as pictures, and anything it does not know is a
// problem, so a test sees a stray command or a garbled letter.
//
//   const EscPosReading printed = readEscPos(bytes);
//   EXPECT_TRUE(printed.problems.isEmpty());
//   EXPECT_TRUE(printed.texts().contains("TOTAL:  ₹11006.60"));
//   QImage page = printed.stackedImages();   // every GS v 0 image, top to bottom
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace morvado::testing {

struct EscPosPrintedLine {
  QString text;
  bool bold = false;
  int widthScale = 1;
  int heightScale = 1;
  bool centred = false;
};

struct EscPosReading {
  std::vector<EscPosPrintedLine> lines;  // text lines in print order
  std::vector<QImage> images;            // GS v 0 images in order, black on white
  std::vector<int> imageAfterLine;       // how many text lines came before each image
  QStringList commands;                  // "ESC @", "ESC t 16", "ESC d 5", "GS V 66 0", ...
  QStringList problems;                  // unknown commands, cut data, control bytes, untabled characters
  bool cut = false;
  int linesFedBeforeCut = 0;             // ESC d right before the cut

  QStringList texts() const;
  // The images one under the other, as wide as the widest.
  QImage stackedImages() const;
};

EscPosReading readEscPos(const QByteArray& bytes);

}  // namespace morvado::testing
