// Draws the item pictures at build time, so the app ships its own and nothing
// is downloaded: one JPEG per picture key of
// app/assets/item_samples/sample_pictures.json and per entry of the offline
// catalogue app/assets/item_samples/image_catalog.json, plus the resource list
// that puts them under ":/assets/item_samples/<key>.jpg".
//
//   draw_sample_pictures <sample_pictures.json> <image_catalog.json> <output folder>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSaveFile>

#include <cstdio>
#include <map>

namespace {

constexpr int kSide = 256;

QString labelOf(const QString& key) {
  QString label = key;
  label.replace(u'_', u' ');
  if (!label.isEmpty()) label[0] = label[0].toUpper();
  return label;
}

QImage pictureOf(const QString& key, const QString& label) {
  // A colour of its own for each key, from its letters.
  const int hue = static_cast<int>(qHash(key) % 360);
  QImage picture(kSide, kSide, QImage::Format_RGB32);
  picture.fill(QColor::fromHsv(hue, 90, 245));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromHsv(hue, 170, 210));
  painter.drawEllipse(QRectF(kSide * 0.2, kSide * 0.12, kSide * 0.6, kSide * 0.6));
  painter.setPen(QColor(40, 40, 40));
  QFont font = painter.font();
  font.setPixelSize(28);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(8, kSide * 3 / 4, kSide - 16, kSide / 4 - 8), Qt::AlignCenter | Qt::TextWordWrap, label);
  return picture;
}

QJsonDocument readJson(const char* path) {
  QFile file(QString::fromLocal8Bit(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll());
}

bool writeAll(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc != 4) {
    std::fputs("usage: draw_sample_pictures <sample_pictures.json> <image_catalog.json> <output folder>\n", stderr);
    return 2;
  }
  const QJsonDocument samples = readJson(argv[1]);
  const QJsonDocument catalogue = readJson(argv[2]);
  if (!samples.isObject() || !catalogue.isArray()) return 1;
  // Picture key to the label drawn on it.
  std::map<QString, QString> keys;
  for (const QJsonValue& key : samples.object()) keys.emplace(key.toString(), labelOf(key.toString()));
  for (const QJsonValue& entry : catalogue.array()) {
    keys[entry[QStringLiteral("id")].toString()] = entry[QStringLiteral("label")].toString();
  }

  const QDir out(QString::fromLocal8Bit(argv[3]));
  if (!out.mkpath(QStringLiteral("assets/item_samples"))) return 1;
  QByteArray resources = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
  for (const auto& [key, label] : keys) {
    const QString name = QStringLiteral("assets/item_samples/") + key + QStringLiteral(".jpg");
    if (!pictureOf(key, label).save(out.filePath(name), "JPEG", 85)) return 1;
    resources += "  <file>" + name.toUtf8() + "</file>\n";
  }
  resources += "</qresource>\n</RCC>\n";
  return writeAll(out.filePath(QStringLiteral("item_samples.qrc")), resources) ? 0 : 1;
}
