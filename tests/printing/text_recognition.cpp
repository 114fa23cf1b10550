/*
 * Runs the tesseract program as a child process to turn a picture of one printed line into text.
 * Callers first ask whether the language data is there, because the reading itself does not check
 * and gives an empty text when it cannot finish.
 */
#include "printing/text_recognition.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>

namespace morvado::testing {

namespace {

constexpr int kEnlarge = 3;

QString tesseract() { return QStandardPaths::findExecutable(QStringLiteral("tesseract")); }

// One thread a reading: a single line is quick, and the machine may be shared.
QProcessEnvironment oneThread() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
  return environment;
}

}  // namespace

bool textRecognitionAvailable(const QString& language) {
  // The static is filled on the first call only, so the program is asked once per test process. A
  // missing program or a timeout leaves an empty list, and every language then counts as
  // unavailable.
  static const QStringList languages = [] {
    if (tesseract().isEmpty()) return QStringList();
    QProcess list;
    list.start(tesseract(), {QStringLiteral("--list-langs")});
    if (!list.waitForFinished(30000)) return QStringList();
    // Both streams are joined, so the names are found whichever one carries the list.
    return QString::fromUtf8(list.readAllStandardOutput() + list.readAllStandardError()).split(QLatin1Char('\n'));
  }();
  return languages.contains(language);
}

QString textRecognitionMissing(const QString& language) {
  return QStringLiteral("tesseract with the \"%1\" data (packages tesseract-ocr, tesseract-ocr-%1) is not installed")
      .arg(language);
}

QString recognizeTextLine(const QImage& image, const QString& language) {
  const QImage large = image.scaled(image.width() * kEnlarge, image.height() * kEnlarge, Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  large.save(&buffer, "PNG");
  QProcess reader;
  reader.setProcessEnvironment(oneThread());
  // Page segmentation mode 7 treats the picture as a single line of text.
  reader.start(tesseract(), {QStringLiteral("stdin"), QStringLiteral("stdout"), QStringLiteral("-l"), language,
                             QStringLiteral("--psm"), QStringLiteral("7")});
  reader.write(png);
  // Closing the channel marks the end of the picture; without it the reader would go on waiting
  // for input until the timeout.
  reader.closeWriteChannel();
  if (!reader.waitForFinished(60000)) return {};
  return QString::fromUtf8(reader.readAllStandardOutput()).simplified();
}

}  // namespace morvado::testing
