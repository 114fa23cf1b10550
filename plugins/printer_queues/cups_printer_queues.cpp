/*
 * Lists print queues, sends raw jobs and follows or cancels them through the CUPS client library.
 * A job's number ties the calls together: sendRaw returns it, and waitForJob and cancelJob take
 * it. The class keeps no state of its own, so what it knows about queues and jobs is asked from
 * CUPS each time. Most failures become exceptions that carry CUPS's own last error, whereas a job
 * CUPS does not report on gives an empty state.
 */
#include "printer_queues.h"

#include <cups/cups.h>

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace morvado::plugins {

namespace {

// CUPS keeps the last error per thread and later requests replace it, so call this on the same
// thread right after the call that failed. With the reason "Not Found" the sentence ends in ": Not
// Found.", without one just in ".".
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
      const cups_dest_t& destination = destinations[i];
      // An instance is a saved set of options for a queue, not another queue; listing it would
      // show the same printer twice.
      if (destination.instance != nullptr) continue;
      PrinterQueue queue{destination.name, destination.is_default != 0};
      const auto option = [&destination](const char* name) {
        const char* value = cupsGetOption(name, destination.num_options, destination.options);
        return std::string(value != nullptr ? value : "");
      };
      const std::string state = option("printer-state");
      // The state comes as a number in text form. Anything but "5" and "4", a missing option
      // included, counts as idle.
      queue.state = state == "5" ? "stopped" : state == "4" ? "processing" : "idle";
      // The reasons come in one string separated by commas: "offline-report,media-low" gives two
      // entries, "none" gives no entry.
      std::stringstream reasons(option("printer-state-reasons"));
      for (std::string reason; std::getline(reasons, reason, ',');) {
        if (!reason.empty() && reason != "none") queue.stateReasons.push_back(reason);
      }
      // A queue that does not report this option counts as accepting jobs.
      queue.acceptingJobs = option("printer-is-accepting-jobs") != "false";
      queues.push_back(std::move(queue));
    }
    // The names and options were copied into std::string above, so nothing in `queues` points into
    // this list.
    cupsFreeDests(count, destinations);
    return queues;
  }

  int64_t sendRaw(const std::string& queue, const std::string& jobName, const std::vector<uint8_t>& bytes) override {
    // Looked up only to give a mistyped name a clear sentence before a job is made; the
    // destination itself is not used.
    cups_dest_t* destination = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    if (destination == nullptr) throw std::runtime_error("There is no printer queue named \"" + queue + "\".");
    cupsFreeDests(1, destination);

    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), jobName.c_str(), 0, nullptr);
    if (job == 0) throw cupsFailure("The print job cannot be made");
    // HTTP_STATUS_CONTINUE is the success value of both calls: CUPS is ready for more data. The
    // final 1 marks this as the job's last document, so the job does not wait for another.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, jobName.c_str(), CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(bytes.data()), bytes.size()) !=
            HTTP_STATUS_CONTINUE) {
      // The error is taken before the clean-up, whose own requests would replace it. The job is
      // then cancelled so that a half-sent one does not stay in the queue.
      const std::runtime_error failure = cupsFailure("The printer did not take the data");
      cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
      cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
      throw failure;
    }
    // IPP's success codes end at IPP_STATUS_OK_EVENTS_COMPLETE; anything above it is an error.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
      throw cupsFailure("The print job did not complete");
    }
    return job;
  }

  void cancelJob(const std::string& queue, int64_t job) override {
    if (cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), static_cast<int>(job), 0) > IPP_STATUS_OK_EVENTS_COMPLETE) {
      throw cupsFailure("The print job cannot be taken back");
    }
  }

  // Asks at least once, even when waitMs is 0, then again about every 100 ms. The deadline is
  // checked after asking, so the wait can run over a little: with 250 the last question comes at
  // about 300 ms. When time runs out, the state returned is that of a job still under way.
  PrintJobState waitForJob(const std::string& queue, int64_t job, int waitMs) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
      PrintJobState state = jobState(queue, job);
      // A job CUPS no longer reports (purged, or not answered for) has nothing more to tell.
      const bool ended = state.state.empty() || state.state == "completed" || state.state == "canceled" ||
                         state.state == "aborted";
      if (ended || std::chrono::steady_clock::now() >= deadline) return state;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

 private:
  // Asks CUPS for one job's attributes. With no answer, or a state not listed below, `state` stays
  // empty, which waitForJob takes as the end.
  static PrintJobState jobState(const std::string& queue, int64_t job) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[1024];
    // Assembled by CUPS so that characters with a meaning in a URI are escaped: a space in the
    // queue's name becomes %20.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queue.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", static_cast<int>(job));
    // The count of 3 passed below is this array's length and has to change with it.
    static const char* const kWanted[] = {"job-state", "job-state-reasons", "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, kWanted);
    // cupsDoRequest() frees the request, so only the answer is deleted here.
    ipp_t* answer = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    // Empty until CUPS names the job's state: not reported is not "unknown" (a system that cannot follow jobs).
    PrintJobState state{.state = std::string()};
    if (answer == nullptr) return state;
    if (ipp_attribute_t* value = ippFindAttribute(answer, "job-state", IPP_TAG_ENUM)) {
      switch (ippGetInteger(value, 0)) {
        case IPP_JSTATE_PENDING: state.state = "pending"; break;
        case IPP_JSTATE_HELD: state.state = "held"; break;
        case IPP_JSTATE_PROCESSING: state.state = "processing"; break;
        case IPP_JSTATE_STOPPED: state.state = "stopped"; break;
        case IPP_JSTATE_CANCELED: state.state = "canceled"; break;
        case IPP_JSTATE_ABORTED: state.state = "aborted"; break;
        case IPP_JSTATE_COMPLETED: state.state = "completed"; break;
        default: break;
      }
    }
    if (ipp_attribute_t* reasons = ippFindAttribute(answer, "job-state-reasons", IPP_TAG_KEYWORD)) {
      for (int i = 0; i < ippGetCount(reasons); ++i) {
        const char* reason = ippGetString(reasons, i, nullptr);
        if (reason != nullptr && std::string(reason) != "none") state.reasons.emplace_back(reason);
      }
    }
    if (ipp_attribute_t* message = ippFindAttribute(answer, "job-printer-state-message", IPP_TAG_TEXT)) {
      if (const char* text = ippGetString(message, 0, nullptr)) state.message = text;
    }
    ippDelete(answer);
    return state;
  }
};

}  // namespace

std::shared_ptr<PrinterQueues> systemPrinterQueues() { return std::make_shared<CupsPrinterQueues>(); }

}  // namespace morvado::plugins
