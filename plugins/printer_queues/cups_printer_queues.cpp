#include "printer_queues.h"

#include <cups/cups.h>

#include <stdexcept>

namespace morvado::plugins {

namespace {

std::runtime_error cupsFailure(const std::string& what) {
  const char* reason = cupsLastErrorString();
  return std::runtime_error(what + (reason != nullptr && *reason != 0 ? std::string(": ") + reason : std::string()) +
                            ".");
}

class CupsPrinterQueues : public PrinterQueues {
 public:
  std::vector<PrinterQueue> list() override {
    cups_dest_t* destinations = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinations);
    // No queue and an error means the printing system did not answer.
    if (count == 0 && cupsLastError() >= IPP_STATUS_ERROR_BAD_REQUEST && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
      throw cupsFailure("The printing system cannot be reached");
    }
    std::vector<PrinterQueue> queues;
    for (int i = 0; i < count; ++i) {
      if (destinations[i].instance != nullptr) continue;
      queues.push_back({destinations[i].name, destinations[i].is_default != 0});
    }
    cupsFreeDests(count, destinations);
    return queues;
  }

  int64_t sendRaw(const std::string& queue, const std::string& jobName, const std::vector<uint8_t>& bytes) override {
    cups_dest_t* destination = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    if (destination == nullptr) throw std::runtime_error("There is no printer queue named \"" + queue + "\".");
    cupsFreeDests(1, destination);

    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), jobName.c_str(), 0, nullptr);
    if (job == 0) throw cupsFailure("The print job cannot be made");
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, jobName.c_str(), CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(bytes.data()), bytes.size()) !=
            HTTP_STATUS_CONTINUE) {
      const std::runtime_error failure = cupsFailure("The printer did not take the data");
      cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
      cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
      throw failure;
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
      throw cupsFailure("The print job did not complete");
    }
    return job;
  }
};

}  // namespace

std::shared_ptr<PrinterQueues> systemPrinterQueues() { return std::make_shared<CupsPrinterQueues>(); }

}  // namespace morvado::plugins
