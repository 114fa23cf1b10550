// PDF rasterising, the print dialog, sharing and saving.
//
//   printingInfo                          -> {canPrint, canShare, canRaster}
//   rasterPdf  {doc: bytes, pages, dpi}   -> [{page, width, height, pixels: RGBA bytes}]
//   printPdf   {doc, name}                -> true when printed, false when cancelled
//   sharePdf   {doc, filename}            -> true when the desktop took it
//   savePdf    {doc, filename}            -> the saved path, or null when cancelled
#include "pdf_printing/pdf_printing_plugin.h"

#include "method_channel.h"
#include "name_only_file_dialog.h"
#include "name_only_print_dialog.h"
#include "pdf_rasterizer.h"
#include "plugin_lifetime.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

using morvado::plugins::forEachPdfPage;
using morvado::plugins::RasterPage;
using morvado::plugins::rasterizePdf;

// Copies the bytes into a QByteArray, which is implicitly shared: dialogs and worker tasks can
// then hold the document after the call's arguments are gone without copying it again. A missing,
// mistyped or empty document throws, which the channel's handler turns into "pdf-error".
QByteArray documentBytes(const vitrail::EncodableValue& arguments) {
  const vitrail::EncodableValue* value = vitrail::findValue(arguments, "doc");
  const auto* bytes = value != nullptr ? value->as<vitrail::EncodableBytes>() : nullptr;
  if (bytes == nullptr || bytes->empty()) throw std::invalid_argument("No PDF was given.");
  return QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
}

// A file name from the app, kept to a safe set of characters, inside the temporary folder.
QString safeFileName(const vitrail::EncodableValue& arguments) {
  // fileName() drops the folders, so "../bills/a.pdf" becomes "a.pdf". The loop then replaces
  // characters one for one: "Bill #7.pdf" becomes "Bill _7.pdf".
  QString name = QFileInfo(QString::fromStdString(vitrail::textValue(arguments, "filename"))).fileName();
  for (QChar& c : name) {
    if (!(c.isLetterOrNumber() || c == '-' || c == '_' || c == '.' || c == ' ')) c = '_';
  }
  // An empty name or one that starts with a dot, such as "..", is replaced whole. Otherwise just a
  // missing extension is added: "bill" becomes "bill.pdf", while "bill.PDF" stays.
  if (name.isEmpty() || name.startsWith('.')) name = "document.pdf";
  if (!name.endsWith(".pdf", Qt::CaseInsensitive)) name += ".pdf";
  return name;
}

// QSaveFile writes to a temporary file and puts it in place at commit(), so a failed or short
// write leaves a file already at the path as it was.
void writeFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw std::runtime_error("The PDF cannot be written.");
  }
}

// The pixels go out without a row stride. That works because rasterizePdf gives four bytes a
// pixel, where Qt's rows need no padding: a page of 100 x 50 is 20000 bytes.
vitrail::EncodableValue describe(const std::vector<RasterPage>& pages) {
  vitrail::EncodableList list;
  for (const RasterPage& page : pages) {
    const auto* bits = page.image.constBits();
    // Filled key by key: g++ 12 warns falsely about a map list-initialised with variants here.
    vitrail::EncodableMap entry;
    entry.emplace("page", page.index);
    entry.emplace("width", page.image.width());
    entry.emplace("height", page.image.height());
    entry.emplace("pixels", vitrail::EncodableBytes(bits, bits + page.image.sizeInBytes()));
    list.emplace_back(std::move(entry));
  }
  return list;
}

// Page numbers count from 0. Entries that are not integers are passed over, and a missing list
// gives an empty result, which forEachPdfPage takes as every page.
std::vector<int> pageList(const vitrail::EncodableValue& arguments) {
  std::vector<int> pages;
  const vitrail::EncodableValue* value = vitrail::findValue(arguments, "pages");
  if (const auto* list = value != nullptr ? value->as<vitrail::EncodableList>() : nullptr) {
    for (const auto& page : *list) {
      if (const auto index = page.integer()) pages.push_back(static_cast<int>(*index));
    }
  }
  return pages;
}

// A number may arrive as a double or as an integer, so both are tried. The fallback of 72 makes
// one PDF point one pixel. The range is checked later, in forEachPdfPage.
double resolution(const vitrail::EncodableValue& arguments) {
  const vitrail::EncodableValue* value = vitrail::findValue(arguments, "dpi");
  if (value == nullptr) return 72.0;
  if (const auto* dpi = value->as<double>()) return *dpi;
  if (const auto dpi = value->integer()) return static_cast<double>(*dpi);
  return 72.0;
}

// Enough for any receipt or office printer; a page at the printer's own 1200 dpi
// would take over half a gigabyte.
constexpr double kMaxPrintDpi = 300;

// Paints each page as soon as it is rendered, so a long document does not have to be in memory as
// images all at once.
void printDocument(QPrinter& printer, const QByteArray& pdf) {
  QPainter painter;
  if (!painter.begin(&printer)) throw std::runtime_error("The printer cannot be opened.");
  bool first = true;
  // A label printer of 203 dpi gets pages rendered at 203, an office printer of 1200 dpi gets them
  // at 300.
  forEachPdfPage(pdf, {}, std::min<double>(printer.resolution(), kMaxPrintDpi), [&](int, const QImage& image) {
    // begin() has already started the first page. Calling newPage() after each drawing instead
    // would leave a blank sheet at the end.
    if (!first) printer.newPage();
    first = false;
    const QRect area = painter.viewport();
    // Fits the page into the printable area without distorting it: an image of 600 x 800 on an
    // area of 1200 x 1200 is drawn at 900 x 1200. Smaller images are enlarged, which makes up for
    // the capped resolution.
    const QSize fitted = image.size().scaled(area.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(area.topLeft(), fitted), image);
  });
  painter.end();
}

// Dialogs stay on the UI thread, while rendering, printing and writing go to worker_. Each call's
// result travels with its dialog or task and is answered there, often long after handle() has
// returned.
class PdfPrintingPlugin : public vitrail::Plugin {
 public:
  explicit PdfPrintingPlugin(VitrailDesktopPluginRegistrarRef registrar)
      : channel_(VitrailDesktopPluginRegistrarGetMessenger(registrar), "morvado/pdf_printing",
                 [this](const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
                   // Catches what is thrown before the work is handed over, such as a missing
                   // document. Tasks on the worker catch for themselves, because an exception does
                   // not cross from one thread to another.
                   try {
                     handle(call, result);
                   } catch (const std::exception& error) {
                     result->error("pdf-error", error.what());
                   }
                 }) {
    // A single thread turns the pool into a queue, so two calls cannot render at the same time.
    worker_.setMaxThreadCount(1);
  }

  // Lets the tasks already started finish while the members still exist.
  ~PdfPrintingPlugin() override { worker_.waitForDone(); }

 private:
  // Takes the arguments apart before any dialog or task starts, so a bad document throws straight
  // into the channel's handler.
  void handle(const vitrail::MethodCall& call, const std::shared_ptr<vitrail::MethodResult>& result) {
    if (call.method == "printingInfo") {
      result->success(vitrail::EncodableMap{{"canPrint", true}, {"canShare", true}, {"canRaster", true}});
    } else if (call.method == "rasterPdf") {
      const QByteArray pdf = documentBytes(call.arguments);
      const std::vector<int> pages = pageList(call.arguments);
      const double dpi = resolution(call.arguments);
      // The task holds copies, as `call` is only a reference and may be gone by the time the
      // worker gets to it.
      worker_.start([result, pdf, pages, dpi] {
        try {
          result->success(describe(rasterizePdf(pdf, pages, dpi)));
        } catch (const std::exception& error) {
          result->error("pdf-error", error.what());
        }
      });
    } else if (call.method == "printPdf") {
      print(documentBytes(call.arguments), QString::fromStdString(vitrail::textValue(call.arguments, "name")), result);
    } else if (call.method == "sharePdf") {
      share(documentBytes(call.arguments), QDir(QDir::tempPath()).filePath(safeFileName(call.arguments)), result);
    } else if (call.method == "savePdf") {
      save(documentBytes(call.arguments), safeFileName(call.arguments), result);
    } else {
      result->notImplemented();
    }
  }

  // The dialog has just a raw pointer to the printer. The accepted handler's copy of the shared
  // pointer keeps the printer alive as long as the dialog, and the task takes its own copy to
  // outlast it.
  void print(const QByteArray& pdf, const QString& name, std::shared_ptr<vitrail::MethodResult> result) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(name);
    auto* dialog = new morvado::plugins::NameOnlyPrintDialog(printer.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QThreadPool* worker = &worker_;
    QObject::connect(dialog, &QDialog::accepted, dialog, [worker, printer, pdf, result] {
      // Drawing every page at the printer's resolution takes a while: off the UI thread.
      worker->start([printer, pdf, result] {
        try {
          printDocument(*printer, pdf);
          result->success(true);
        } catch (const std::exception& error) {
          result->error("print-error", error.what());
        }
      });
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [result] { result->success(false); });
    dialog->open();
  }

  // Written on the worker; the desktop is asked on the UI thread.
  void share(const QByteArray& pdf, const QString& path, std::shared_ptr<vitrail::MethodResult> result) {
    worker_.start([pdf, path, result] {
      try {
        writeFile(path, pdf);
      } catch (const std::exception& error) {
        result->error("pdf-error", error.what());
        return;
      }
      // Queued to the thread of qApp. The answer is what openUrl() returns, so false means the
      // desktop did not take the file. After a failed write this is not reached.
      QMetaObject::invokeMethod(qApp, [path, result] { result->success(QDesktopServices::openUrl(QUrl::fromLocalFile(path))); });
    });
  }

  // The name is just a suggestion; the file goes to the path the user picks. That path is answered
  // once writeFile() has committed, so the caller can count on a complete file there.
  void save(const QByteArray& pdf, const QString& name, std::shared_ptr<vitrail::MethodResult> result) {
    auto* dialog = new vitrail::NameOnlyFileDialog(nullptr, QString(), QString(), QStringLiteral("PDF (*.pdf)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(name);
    QThreadPool* worker = &worker_;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [worker, pdf, result](const QString& path) {
      worker->start([pdf, path, result] {
        try {
          writeFile(path, pdf);
          result->success(path.toStdString());
        } catch (const std::exception& error) {
          result->error("save-error", error.what());
        }
      });
    });
    // success() without a value tells a cancelled dialog apart from a failed write, which answers
    // "save-error".
    QObject::connect(dialog, &QDialog::rejected, dialog, [result] { result->success(); });
    dialog->open();
  }

  // Declared before channel_ and therefore destroyed after it: the pool outlives the channel whose
  // handler starts tasks on it.
  QThreadPool worker_;
  vitrail::MethodChannel channel_;
};

}  // namespace

void PdfPrintingPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepPluginAlive(registrar, std::make_unique<PdfPrintingPlugin>(registrar));
}
