// Printer queues through the Windows print spooler: raw jobs ("RAW" data type).
#include "printer_queues.h"

#include <windows.h>
#include <winspool.h>

#include <stdexcept>

namespace morvado::plugins {

namespace {

// A length of -1 makes Windows count the terminating zero: "ab" gives size 3, so the string holds
// 2 characters and the second call writes the zero onto the string's own terminator. Empty text
// gives size 1 and skips that call.
std::wstring wide(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<size_t>(size > 0 ? size - 1 : 0), L'\0');
  if (size > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
  return out;
}

std::string utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

// Empty when there is no default printer. The first call only asks for the size, which counts the
// terminator, so the name is cut by one before it is compared.
std::wstring defaultPrinter() {
  DWORD size = 0;
  GetDefaultPrinterW(nullptr, &size);
  if (size == 0) return {};
  std::wstring name(size, L'\0');
  if (!GetDefaultPrinterW(name.data(), &size)) return {};
  name.resize(size > 0 ? size - 1 : 0);
  return name;
}

class WinspoolPrinterQueues : public PrinterQueues {
 public:
  // Asks twice: first for the bytes needed, then for the data. When nothing is needed the list is
  // empty and no error is thrown.
  std::vector<PrinterQueue> list() override {
    constexpr DWORD kFlags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD count = 0;
    EnumPrintersW(kFlags, nullptr, 4, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (needed > 0 && !EnumPrintersW(kFlags, nullptr, 4, buffer.data(), needed, &needed, &count)) {
      throw std::runtime_error("The printer queues cannot be listed.");
    }
    const std::wstring fallback = defaultPrinter();
    std::vector<PrinterQueue> queues;
    // The name pointers lead into the same buffer, so it must outlive the loop.
    const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < count && needed > 0; ++i) {
      queues.push_back({utf8(printers[i].pPrinterName), fallback == printers[i].pPrinterName});
    }
    return queues;
  }

  // Returns the spooler's job number, which cancelJob() takes with the same queue name.
  int64_t sendRaw(const std::string& queue, const std::string& jobName, const std::vector<uint8_t>& bytes) override {
    std::wstring printerName = wide(queue);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printerName.data(), &printer, nullptr)) {
      throw std::runtime_error("There is no printer queue named \"" + queue + "\".");
    }
    std::wstring documentName = wide(jobName);
    std::wstring dataType = L"RAW";
    // The structure takes pointers to writable text, hence the named local strings, which must
    // live until StartDocPrinterW returns.
    DOC_INFO_1W document{documentName.data(), nullptr, dataType.data()};
    const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&document));
    DWORD written = 0;
    // Stops at the first step that fails; a partial write counts as a failure too.
    const bool sent = job != 0 && StartPagePrinter(printer) &&
                      WritePrinter(printer, const_cast<uint8_t*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                                   &written) &&
                      written == bytes.size();
    // A document that was started is ended even after a failed write, and the handle is closed
    // before the throw, since nothing else would release it.
    if (job != 0) {
      EndPagePrinter(printer);
      EndDocPrinter(printer);
    }
    ClosePrinter(printer);
    if (!sent) throw std::runtime_error("The printer did not take the data.");
    return job;
  }

  void cancelJob(const std::string& queue, int64_t job) override {
    std::wstring printerName = wide(queue);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printerName.data(), &printer, nullptr)) {
      throw std::runtime_error("There is no printer queue named \"" + queue + "\".");
    }
    // Level 0 with no job data changes no settings and only carries the delete command.
    const bool deleted = SetJobW(printer, static_cast<DWORD>(job), 0, nullptr, JOB_CONTROL_DELETE) != 0;
    ClosePrinter(printer);
    if (!deleted) throw std::runtime_error("The print job cannot be taken back.");
  }
};

}  // namespace

std::shared_ptr<PrinterQueues> systemPrinterQueues() { return std::make_shared<WinspoolPrinterQueues>(); }

}  // namespace morvado::plugins
