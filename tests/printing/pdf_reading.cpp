/*
 * Runs poppler's command-line tools on a PDF and turns what they print, or the files they leave,
 * into lines, sizes, words, font names and pictures; ZXing then decodes symbols from a picture.
 * The bytes first go into a temporary folder held by PdfFile, and run starts the tool on that
 * file. A tool that fails is recorded as a test failure and gives empty output, so callers go on
 * with an empty result and get no exception.
 */
#include "printing/pdf_reading.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace morvado::testing {

namespace {

// A folder holding the PDF as doc.pdf, for poppler's tools.
struct PdfFile {
  // Has to be declared before path, which is built from it. The folder is deleted with this
  // object, so a PdfFile must live until the tool has run and its output files are read.
  QTemporaryDir folder;
  QString path;

  explicit PdfFile(const QByteArray& pdf) : path(folder.filePath(QStringLiteral("doc.pdf"))) {
    QFile file(path);
    // A constructor cannot use FAIL, which returns from the function, so a failed or short write
    // is only recorded.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) ADD_FAILURE() << "cannot write " << path.toStdString();
  }
};

QByteArray run(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  // A tool that cannot be started, takes longer than two minutes or exits with an error ends up
  // here.
  if (!process.waitForFinished(120000) || process.exitCode() != 0) {
    ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return {};
  }
  return process.readAllStandardOutput();
}

QStringList pageRange(int page) {
  // Gives the same page as first and last, so 3 becomes -f 3 -l 3; with 0 the tool reads the whole
  // document.
  return page > 0 ? QStringList{QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page)}
                  : QStringList();
}

}  // namespace

QString pdfText(const QByteArray& pdf, int page) {
  const PdfFile file(pdf);
  // The final "-" sends the text to standard output instead of a file.
  return QString::fromUtf8(run(QStringLiteral("pdftotext"),
                               QStringList{QStringLiteral("-layout")} + pageRange(page) + QStringList{file.path, "-"}));
}

QStringList pdfLines(const QByteArray& pdf, int page) {
  QStringList lines;
  static const QRegularExpression spaces(QStringLiteral("\\s+"));
  // pdftotext ends a page with a form feed, which then leads the next line. Trimming removes it,
  // so a pattern starting with ^ still matches the first line of a later page.
  for (const QString& line : pdfText(pdf, page).split(QLatin1Char('\n'))) {
    // Compatibility forms undo the font's ligatures ("ﬀ" of "Coffee").
    const QString squeezed = line.normalized(QString::NormalizationForm_KC).trimmed().replace(spaces, QStringLiteral(" "));
    if (!squeezed.isEmpty()) lines << squeezed;
  }
  return lines;
}

std::vector<QSizeF> pdfPageSizes(const QByteArray& pdf) {
  const PdfFile file(pdf);
  // Given a page range, pdfinfo prints a numbered size line for each page, which is the form the
  // pattern below expects. The high last page takes in the whole document.
  const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                          QStringLiteral("-l"), QStringLiteral("100000"),
                                                                          file.path}));
  static const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
  std::vector<QSizeF> sizes;
  for (auto match = size.globalMatch(info); match.hasNext();) {
    const QRegularExpressionMatch page = match.next();
    sizes.emplace_back(page.captured(1).toDouble(), page.captured(2).toDouble());
  }
  return sizes;
}

std::vector<QImage> pdfPageImages(const QByteArray& pdf, int dpi) {
  const PdfFile file(pdf);
  const QString prefix = file.folder.filePath(QStringLiteral("page"));
  run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                   QStringLiteral("-png"), file.path, prefix});
  std::vector<QImage> pages;
  // pdftoppm pads the page numbers with zeros to one length, so name order is page order.
  QStringList names = QDir(file.folder.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
  // The picture is read into memory here, before the folder goes away.
  for (const QString& name : names) pages.emplace_back(file.folder.filePath(name));
  return pages;
}

std::vector<PdfWord> pdfWords(const QByteArray& pdf) {
  const PdfFile file(pdf);
  QXmlStreamReader xml(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file.path, QStringLiteral("-")}));
  std::vector<PdfWord> words;
  int page = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    // The word elements carry no page number, so the page elements are counted as they open.
    if (xml.name() == QLatin1String("page")) ++page;
    if (xml.name() != QLatin1String("word")) continue;
    const auto at = [&](const char* key) { return xml.attributes().value(QLatin1String(key)).toDouble(); };
    const QRectF box(QPointF(at("xMin"), at("yMin")), QPointF(at("xMax"), at("yMax")));
    // The box is taken before this call, because readElementText moves the reader on and the
    // element's attributes are gone.
    words.push_back({page, box, xml.readElementText()});
  }
  return words;
}

QStringList pdfFontNames(const QByteArray& pdf) {
  const PdfFile file(pdf);
  QStringList names;
  const QStringList lines = QString::fromUtf8(run(QStringLiteral("pdffonts"), {file.path})).split(QLatin1Char('\n'));
  // The first two lines are the column titles and the dashes under them; the font name is the
  // first column of the rest.
  for (const QString& line : lines.mid(2)) {
    if (!line.trimmed().isEmpty()) names << line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
  }
  return names;
}

std::vector<std::string> decodeSymbols(const QImage& image) {
  // One byte per dot is what the Lum format reads. The row length is passed along because QImage
  // pads its rows to a multiple of four bytes.
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                              int(grey.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setTryHarder(true);
  // One symbol per picture: Debian's ZXing asserts when it compares several linear results.
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  return result.isValid() ? std::vector<std::string>{result.text()} : std::vector<std::string>{};
}

::testing::AssertionResult linesInOrder(const QStringList& lines, const QStringList& expected) {
  // The position only moves forward, and past each match, so one line cannot serve two patterns.
  // Other lines may stand between: A, B, C satisfies A then C, but not C then A.
  qsizetype at = 0;
  for (const QString& pattern : expected) {
    // A pattern may match anywhere in a line unless it is anchored with ^ and $.
    const QRegularExpression wanted(pattern);
    while (at < lines.size() && !wanted.match(lines[at]).hasMatch()) ++at;
    if (at == lines.size()) {
      return ::testing::AssertionFailure() << "no line matching \"" << pattern.toStdString()
                                           << "\" in order among:\n" << lines.join(QLatin1Char('\n')).toStdString();
    }
    ++at;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace morvado::testing
