// What printing receipts costs at 80 mm, per batch of 100 receipts of 30 lines:
// the ESC/POS text alone, the image path (the text drawn as a page image of the
// receipt, then trimmed, thresholded and encoded as GS v 0; posctl's --raster),
// also in its two halves, and the strict mode's path: the roll PDF receipt
// drawn, rasterised at 203 dpi by QtPdf (as the PDF plugin does) and encoded.
// Receipts per second are the items_per_second column. The floor, measured in
// the same run, is what any raster receipt costs at least: its page already
// drawn, only thresholded and encoded (BM_EncodeReceiptPages); the summary
// gives receipts per second of both raster paths against the target of 100
// and their time over the floor's. BM_StrictReceiptBytes is strict mode as the
// register prints it: the roll receipt's page painted straight at 203 dpi by
// the painting that draws its PDF, off the UI thread, and encoded. The
// summary sets it, and the path it replaced (BM_StrictReceiptBytesThroughThePdfPlugin:
// the roll PDF rasterised by the real PDF plugin through the engine's channel),
// against BM_RollPdfRasterReceipts, the PDF path's work in one process. Time it in Release:
//
//   cmake -B build-release -DCMAKE_BUILD_TYPE=Release && cmake --build build-release --target receipt_bench
//
//   build-release/bench/receipt_bench
//   valgrind --tool=callgrind --toggle-collect='*formatRasterBill*' build/bench/receipt_bench \
//       --benchmark_filter='BM_RasterReceipts' --benchmark_min_time=0
//   valgrind --tool=callgrind build/bench/receipt_bench --benchmark_filter='Strict|RollPdfRaster|Encode' \
//       --benchmark_min_time=0 --receipts 4     (--receipts: a shorter batch)
#include "features/hardware/data/esc_pos_text_page.h"
#include "features/hardware/data/paper_geometry.h"
#include "features/hardware/data/pdf_raster.h"
#include "features/hardware/data/pdf_receipt_generator.h"
#include "features/hardware/data/raster_encoder.h"
#include "features/hardware/data/raster_text_receipt.h"
#include "features/hardware/data/raw_receipt_text.h"
#include "features/hardware/data/receipt_print_preparation.h"
#include "features/hardware/data/strict_receipt_bytes.h"
#include "core/utils/run_task.h"
#include "running_engine.h"

#include <QBuffer>
#include <QApplication>
#include <QPdfDocument>

#include <benchmark/benchmark.h>

#include "run_times_reporter.h"

#include <iostream>

namespace {

using namespace morvado;

constexpr int kDefaultReceipts = 100;
constexpr int kLines = 30;
constexpr int kPaperMm = 80;

// "--receipts N" shortens a run for callgrind.
int receiptCount() {
  const QStringList arguments = QCoreApplication::arguments();
  const qsizetype at = arguments.indexOf(QStringLiteral("--receipts"));
  bool ok = false;
  const int count = at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt(&ok) : 0;
  return ok && count > 0 ? count : kDefaultReceipts;
}

RawReceiptJob receiptNumber(int number) {
  ShopProfile profile;
  profile.shopName = QStringLiteral("Anna's Kitchen");
  profile.address = QStringLiteral("12 Gandhi Road, Chennai");
  profile.phone = QStringLiteral("9876543210");
  profile.taxId = QStringLiteral("33ABCDE1234F1Z7");
  RawReceiptJob job{
      .bill = Bill{.id = number,
                   .billDateTime = QDateTime(QDate(2025, 3, 5), QTime(9, 7)),
                   .paymentMode = QStringLiteral("Cash"),
                   .billNumber = number,
                   .placeOfSupply = QStringLiteral("33")},
      .profile = profile,
      .currencySymbol = QStringLiteral("\u20B9"),
      .format = ReceiptFormatSettings::fromProfile(profile),
      .paperWidthMm = kPaperMm,
      .footerLines = resolveReceiptFooterLines(profile),
  };
  for (int line = 1; line <= kLines; ++line) {
    const double price = 10 + (number * 7 + line * 13) % 240;
    const double quantity = 1 + line % 3;
    const BillItem item{.itemName = QStringLiteral("Item %1 of bill %2").arg(line).arg(number),
                        .itemPrice = price,
                        .taxPercent = 5,
                        .quantity = quantity,
                        .total = price * quantity * 1.05};
    job.bill.totalAmount += item.total;
    job.bill.taxAmount += item.total - price * quantity;
    job.items.push_back(item);
  }
  return job;
}

std::vector<RawReceiptJob> receipts() {
  std::vector<RawReceiptJob> jobs;
  for (int number = 1; number <= receiptCount(); ++number) jobs.push_back(receiptNumber(number));
  return jobs;
}

void BM_TextReceipts(benchmark::State& state) {
  const std::vector<RawReceiptJob> jobs = receipts();
  for (auto _ : state) {
    for (const RawReceiptJob& job : jobs) benchmark::DoNotOptimize(formatBill(job, std::nullopt));
  }
  state.SetItemsProcessed(state.iterations() * receiptCount());
}
BENCHMARK(BM_TextReceipts)->Unit(benchmark::kMillisecond);

void BM_RasterReceipts(benchmark::State& state) {
  const std::vector<RawReceiptJob> jobs = receipts();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (const RawReceiptJob& job : jobs) {
      const QByteArray raster = formatRasterBill(job, std::nullopt);
      bytes += raster.size();
      benchmark::DoNotOptimize(raster);
    }
  }
  state.SetItemsProcessed(state.iterations() * receiptCount());
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RasterReceipts)->Unit(benchmark::kMillisecond);

void BM_DrawReceiptPages(benchmark::State& state) {
  std::vector<QByteArray> texts;
  for (const RawReceiptJob& job : receipts()) texts.push_back(formatBill(job, std::nullopt));
  for (auto _ : state) {
    for (const QByteArray& text : texts) {
      benchmark::DoNotOptimize(drawEscPosTextPage(text, paperMmToPixels(kPaperMm), receiptCharsPerLine(kPaperMm)));
    }
  }
  state.SetItemsProcessed(state.iterations() * receiptCount());
}
BENCHMARK(BM_DrawReceiptPages)->Unit(benchmark::kMillisecond);

void BM_EncodeReceiptPages(benchmark::State& state) {
  std::vector<QImage> pages;
  for (const RawReceiptJob& job : receipts()) {
    pages.push_back(drawEscPosTextPage(formatBill(job, std::nullopt), paperMmToPixels(kPaperMm),
                                       receiptCharsPerLine(kPaperMm)));
  }
  for (auto _ : state) {
    for (const QImage& page : pages) {
      benchmark::DoNotOptimize(processPages({.pages = {page}, .paperWidthPx = paperMmToPixels(kPaperMm)}));
    }
  }
  state.SetItemsProcessed(state.iterations() * receiptCount());
}
BENCHMARK(BM_EncodeReceiptPages)->Unit(benchmark::kMillisecond);

PdfReceiptJob rollPdfJob(const RawReceiptJob& job) {
  return {.bill = job.bill, .items = job.items, .profile = job.profile, .currencySymbol = job.currencySymbol,
          .format = job.format, .paperWidthMm = job.paperWidthMm, .footerLines = job.footerLines};
}

QImage rasterisedPage(const QByteArray& pdf) {
  QBuffer buffer;
  buffer.setData(pdf);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  document.load(&buffer);
  const QSizeF points = document.pagePointSize(0);
  return document.render(0, (points * 203 / 72).toSize());
}

void BM_RollPdfRasterReceipts(benchmark::State& state) {
  std::vector<PdfReceiptJob> jobs;
  for (const RawReceiptJob& job : receipts()) jobs.push_back(rollPdfJob(job));
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (const PdfReceiptJob& job : jobs) {
      const QImage page = rasterisedPage(PdfReceiptGenerator::receiptPdf(job));
      const QByteArray raster = processPages({.pages = {page}, .paperWidthPx = paperMmToPixels(kPaperMm)});
      bytes += raster.size();
      benchmark::DoNotOptimize(raster);
    }
  }
  state.SetItemsProcessed(state.iterations() * receiptCount());
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RollPdfRasterReceipts)->Unit(benchmark::kMillisecond);

void BM_RollPdfReceipts(benchmark::State& state) {
  std::vector<PdfReceiptJob> jobs;
  for (const RawReceiptJob& job : receipts()) jobs.push_back(rollPdfJob(job));
  for (auto _ : state) {
    for (const PdfReceiptJob& job : jobs) benchmark::DoNotOptimize(PdfReceiptGenerator::receiptPdf(job));
  }
  state.SetItemsProcessed(state.iterations() * receiptCount());
}
BENCHMARK(BM_RollPdfReceipts)->Unit(benchmark::kMillisecond);

// What a printer queue is sent in strict mode, as the register builds it: the
// roll receipt's page painted straight at 203 dpi off the UI thread, encoded.
void BM_StrictReceiptBytes(benchmark::State& state) {
  const std::vector<RawReceiptJob> jobs = receipts();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (const RawReceiptJob& job : jobs) {
      const QByteArray raster = runTaskToCompletion(buildStrictReceiptBytes(job));
      bytes += raster.size();
      benchmark::DoNotOptimize(raster);
    }
  }
  state.SetItemsProcessed(state.iterations() * receiptCount());
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_StrictReceiptBytes)->Unit(benchmark::kMillisecond);

// The strict path as it was: the roll PDF drawn off the UI thread, rasterised
// by the real PDF plugin through the engine's channel, then encoded.
void BM_StrictReceiptBytesThroughThePdfPlugin(benchmark::State& state) {
  static morvado::testing::RunningEngine engine;
  const std::vector<RawReceiptJob> jobs = receipts();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (const RawReceiptJob& job : jobs) {
      const QByteArray pdf = runTaskToCompletion(PdfReceiptGenerator::generateReceipt(pdfReceiptJobOf(job)));
      const QByteArray raster = runTaskToCompletion(
          pdfToEscPosImage(engine.messenger(), pdf, paperMmToPixels(job.paperWidthMm), strictReceiptRasterOptions(job)));
      bytes += raster.size();
      benchmark::DoNotOptimize(raster);
    }
  }
  state.SetItemsProcessed(state.iterations() * receiptCount());
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_StrictReceiptBytesThroughThePdfPlugin)->Unit(benchmark::kMillisecond);

void printReceiptRates(const RunTimesReporter& runs) {
  const std::optional<double> floor = runs.time("BM_EncodeReceiptPages");
  for (const char* run : {"BM_RasterReceipts", "BM_RollPdfRasterReceipts"}) {
    const std::optional<double> batch = runs.time(run);  // milliseconds per batch of receipts
    if (!batch || *batch <= 0) continue;
    std::cout << run << ": " << receiptCount() * 1000 / *batch << " receipts/s at " << kPaperMm
              << " mm (target: at least 100)";
    if (floor && *floor > 0) std::cout << ", " << *batch / *floor << "x the floor";
    std::cout << '\n';
  }
  if (floor && *floor > 0) std::cout << "floor (encode only): " << receiptCount() * 1000 / *floor << " receipts/s\n";
  // Strict mode as the register prints it, against the same page written by QPdfWriter, drawn by QtPdf and
  // encoded in one process (BM_RollPdfRasterReceipts): what the PDF path costs at least.
  const std::optional<double> pdfFloor = runs.time("BM_RollPdfRasterReceipts");
  for (const char* run : {"BM_StrictReceiptBytes", "BM_StrictReceiptBytesThroughThePdfPlugin"}) {
    const std::optional<double> strict = runs.time(run);
    if (!strict || *strict <= 0) continue;
    std::cout << run << ": " << receiptCount() * 1000 / *strict << " receipts/s, " << *strict / receiptCount()
              << " ms each (target: at least 50/s, 20 ms)";
    if (pdfFloor && *pdfFloor > 0) {
      std::cout << "; QPdfWriter + QtPdf floor " << receiptCount() * 1000 / *pdfFloor << " receipts/s, ratio "
                << *strict / *pdfFloor;
    }
    if (floor && *floor > 0) std::cout << "; " << *strict / *floor << "x the encode-only floor";
    std::cout << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  RunTimesReporter reporter(printReceiptRates);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
