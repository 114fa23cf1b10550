// Reading printed letters back from a picture of them with tesseract (Debian's
// tesseract-ocr with its Hindi and Tamil data), so a test checks what a person
// would read off the paper, not which function drew it.
//
//   if (!textRecognitionAvailable()) GTEST_SKIP() << textRecognitionMissing();
//   EXPECT_EQ(recognizeTextLine(lineImage, "hin"), "पनीर टिक्का");
#pragma once

#include <QImage>
#include <QString>

namespace morvado::testing {

bool textRecognitionAvailable(const QString& language);
QString textRecognitionMissing(const QString& language);
// One line of text, enlarged first (a thermal dot is small for the reader);
// runs of white space squeezed to one space.
QString recognizeTextLine(const QImage& image, const QString& language);

}  // namespace morvado::testing
