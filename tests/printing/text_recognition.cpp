#include "printing/text_recognition.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>

namespace morvado::testing {

namespace {

constexpr int kEnlarge = 3;

QString tesseract() { return QStandardPaths::findExecutable(QStringLiteral("tesseract")); }

}  // namespace

bool textRecognitionAvailable(const QString& language) {
  if (tesseract().isEmpty()) return false;
  QProcess list;
  list.start(tesseract(), {QStringLiteral("--list-langs")});
  if (!list.waitForFinished(30000)) return false;
  const QString languages = QString::fromUtf8(list.readAllStandardOutput() + list.readAllStandardError());
  return languages.split(QLatin1Char('\n')).contains(language);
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
  reader.start(tesseract(), {QStringLiteral("stdin"), QStringLiteral("stdout"), QStringLiteral("-l"), language,
                             QStringLiteral("--psm"), QStringLiteral("7")});
  reader.write(png);
  reader.closeWriteChannel();
  if (!reader.waitForFinished(60000)) return {};
  return QString::fromUtf8(reader.readAllStandardOutput()).simplified();
}

}  // namespace morvado::testing
