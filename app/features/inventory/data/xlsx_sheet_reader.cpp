#include "features/inventory/data/xlsx_sheet_reader.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <optional>

namespace morvado {

namespace {

const QString kSheetPath = QStringLiteral("xl/worksheets/sheet1.xml");

class Package {
 public:
  explicit Package(const QByteArray& bytes) : buffer_(&bytes_), zip_(&buffer_) {
    bytes_ = bytes;
    if (!zip_.open(QuaZip::mdUnzip)) throw XlsxFormatError("The file is not an Excel workbook (.xlsx)");
  }

  bool has(const QString& path) { return zip_.setCurrentFile(path); }

  // The part's bytes, refused when it unpacks to more than the limit.
  std::optional<QByteArray> read(const QString& path) {
    if (!zip_.setCurrentFile(path)) return std::nullopt;
    QuaZipFile file(&zip_);
    if (!file.open(QIODevice::ReadOnly)) throw XlsxFormatError("The workbook part " + path.toStdString() +
                                                              " could not be unpacked");
    QByteArray content;
    char chunk[64 * 1024];
    for (;;) {
      const qint64 got = file.read(chunk, sizeof chunk);
      if (got < 0) throw XlsxFormatError("The workbook part " + path.toStdString() + " is damaged");
      if (got == 0) break;
      if (content.size() + got > XlsxSheetReader::kMaxPartBytes) {
        throw XlsxFormatError("The workbook is too large to import: " + path.toStdString() +
                              " unpacks to more than 64 MB");
      }
      content.append(chunk, got);
    }
    file.close();
    if (file.getZipError() != UNZ_OK) throw XlsxFormatError("The workbook part " + path.toStdString() +
                                                            " is damaged");
    return content;
  }

 private:
  QByteArray bytes_;
  QBuffer buffer_;
  QuaZip zip_;
};

QString decodedUtf8(const QByteArray& bytes, const QString& path) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) throw XlsxFormatError(path.toStdString() + " is not UTF-8 text");
  return text;
}

void failOnXmlError(const QXmlStreamReader& xml, const QString& path) {
  if (xml.hasError()) {
    throw XlsxFormatError("Malformed XML in " + path.toStdString() + ": " + xml.errorString().toStdString());
  }
}

// The texts of every "t" below the current element, joined; the reader ends on its end tag.
QString joinedTexts(QXmlStreamReader& xml) {
  QString joined;
  int depth = 1;
  while (depth > 0 && !xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (xml.name() == u"t") {
        joined += xml.readElementText(QXmlStreamReader::IncludeChildElements);
      } else {
        ++depth;
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  return joined;
}

std::vector<QString> sharedStrings(Package& package) {
  const QString path = QStringLiteral("xl/sharedStrings.xml");
  const std::optional<QByteArray> bytes = package.read(path);
  if (!bytes) return {};
  std::vector<QString> strings;
  QXmlStreamReader xml(decodedUtf8(*bytes, path));
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") strings.push_back(joinedTexts(xml));
  }
  failOnXmlError(xml, path);
  return strings;
}

QString firstSheetPath(Package& package) {
  const QString workbookPath = QStringLiteral("xl/workbook.xml");
  const QString relsPath = QStringLiteral("xl/_rels/workbook.xml.rels");
  if (!package.has(workbookPath) || !package.has(relsPath)) return kSheetPath;

  QString relationId;
  {
    QXmlStreamReader xml(decodedUtf8(*package.read(workbookPath), workbookPath));
    while (!xml.atEnd()) {
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
        for (const QXmlStreamAttribute& attribute : xml.attributes()) {
          if (attribute.qualifiedName() == u"r:id") relationId = attribute.value().toString();
        }
        if (relationId.isEmpty()) {
          for (const QXmlStreamAttribute& attribute : xml.attributes()) {
            if (attribute.name() == u"id") {
              relationId = attribute.value().toString();
              break;
            }
          }
        }
        break;
      }
    }
    failOnXmlError(xml, workbookPath);
  }

  QXmlStreamReader xml(decodedUtf8(*package.read(relsPath), relsPath));
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship" &&
        xml.attributes().value(QLatin1String("Id")) == relationId) {
      QString target = xml.attributes().value(QLatin1String("Target")).toString();
      if (target.startsWith(u'/')) return target.mid(1);
      if (target.startsWith(QStringLiteral("./"))) target.remove(0, 2);
      return QStringLiteral("xl/") + target;
    }
  }
  failOnXmlError(xml, relsPath);
  return kSheetPath;
}

// Column of a reference such as AB12, from 0; refused beyond the last column.
std::int64_t columnOf(const QString& reference) {
  std::int64_t column = 0;
  for (const QChar ch : reference) {
    if (ch < u'A' || ch > u'Z') break;
    column = column * 26 + (ch.unicode() - u'A' + 1);
    if (column > XlsxSheetReader::kMaxColumns) {
      throw XlsxFormatError("Cell reference \"" + reference.left(32).toStdString() +
                            "\" is beyond the last column XFD");
    }
  }
  return column - 1;
}

QString sharedStringAt(const std::vector<QString>& strings, const QString& index) {
  bool whole = false;
  const qlonglong at = index.toLongLong(&whole);
  if (!whole || at < 0 || at >= static_cast<qlonglong>(strings.size())) return {};
  return strings[static_cast<std::size_t>(at)];
}

struct Cell {
  std::int64_t column;
  QString value;
};

Cell readCell(QXmlStreamReader& xml, std::int64_t previousColumn, const std::vector<QString>& strings) {
  const QXmlStreamAttributes attributes = xml.attributes();
  const QString type = attributes.value(QLatin1String("t")).toString();
  const std::int64_t column =
      attributes.hasAttribute(QLatin1String("r")) ? columnOf(attributes.value(QLatin1String("r")).toString()) : previousColumn + 1;
  if (column >= XlsxSheetReader::kMaxColumns) throw XlsxFormatError("A row goes beyond the last column XFD");
  if (type == u"inlineStr") return {column, joinedTexts(xml).trimmed()};
  std::optional<QString> raw;
  int depth = 1;
  while (depth > 0 && !xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (xml.name() == u"v" && depth == 1 && !raw) {
        raw = xml.readElementText(QXmlStreamReader::IncludeChildElements);
      } else {
        ++depth;
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  QString value = raw.value_or(QString());
  if (type == u"s") value = sharedStringAt(strings, value.trimmed());
  return {column, value.trimmed()};
}

std::vector<QString> readRow(QXmlStreamReader& xml, const std::vector<QString>& strings) {
  std::vector<QString> cells;
  std::int64_t previous = -1;
  int depth = 1;
  while (depth > 0 && !xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (xml.name() == u"c" && depth == 1) {
        Cell cell = readCell(xml, previous, strings);
        previous = cell.column;
        const auto at = static_cast<std::size_t>(cell.column);
        if (cells.size() <= at) cells.resize(at + 1);
        cells[at] = std::move(cell.value);
      } else {
        ++depth;
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  return cells;
}

}  // namespace

SheetGrid XlsxSheetReader::read(const QByteArray& bytes) {
  Package package(bytes);
  const std::vector<QString> strings = sharedStrings(package);
  const QString path = firstSheetPath(package);
  const std::optional<QByteArray> sheet = package.read(path);
  if (!sheet) throw XlsxFormatError("No worksheet found in file");

  SheetGrid grid;
  std::int64_t cells = 0;
  QXmlStreamReader xml(decodedUtf8(*sheet, path));
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"row") continue;
    std::vector<QString> row = readRow(xml, strings);
    cells += std::max<std::int64_t>(1, static_cast<std::int64_t>(row.size()));
    if (cells > kMaxCells) throw XlsxFormatError("The sheet is too large to import: more than 1000000 cells");
    grid.rows.push_back(std::move(row));
  }
  failOnXmlError(xml, path);
  return grid;
}

}  // namespace morvado
