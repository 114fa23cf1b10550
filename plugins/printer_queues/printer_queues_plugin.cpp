// Printer queues on a channel:
//   listPrinters                      -> [{name, isDefault, state, stateReasons, acceptingJobs}]
//   printRaw {printer, bytes, jobName} -> job number
//   waitForJob {printer, job, waitMs}  -> {state, reasons, message}: once the job ended, or after waitMs
//   cancelJob {printer, job}           -> null once the job is out of its queue, else the system's refusal
// Each call runs on a thread of its own, as the system's calls block.
#include "printer_queues/printer_queues_plugin.h"

#include "method_channel.h"
#include "plugin_lifetime.h"
#include "printer_queues.h"

#include <exception>
#include <optional>
#include <memory>
#include <thread>

namespace {

using morvado::plugins::PrinterQueue;
using morvado::plugins::PrinterQueues;

// Runs on the call's own thread, so it may block. Bad arguments are answered here, before the
// printing system is asked; what the queues throw goes up to the thread's catch. Each path gives
// the result one answer, which is why the error cases return at once.
void answer(PrinterQueues& queues, const vitrail::MethodCall& call, vitrail::MethodResult& result) {
  if (call.method == "listPrinters") {
    vitrail::EncodableList printers;
    for (const PrinterQueue& queue : queues.list()) {
      // Filled key by key: g++ 12 warns falsely about a map list-initialised with variants here.
      vitrail::EncodableMap printer;
      printer.emplace("name", queue.name);
      printer.emplace("isDefault", queue.isDefault);
      printer.emplace("state", queue.state);
      vitrail::EncodableList reasons;
      for (const std::string& reason : queue.stateReasons) reasons.emplace_back(reason);
      printer.emplace("stateReasons", std::move(reasons));
      printer.emplace("acceptingJobs", queue.acceptingJobs);
      printers.emplace_back(std::move(printer));
    }
    result.success(printers);
  } else if (call.method == "printRaw") {
    const std::string printer = vitrail::textValue(call.arguments, "printer");
    const vitrail::EncodableValue* data = vitrail::findValue(call.arguments, "bytes");
    const auto* bytes = data != nullptr ? data->as<vitrail::EncodableBytes>() : nullptr;
    if (printer.empty()) return result.error("invalid-arguments", "No printer was named.");
    // Refused before sendRaw, which would otherwise make a job without content.
    if (bytes == nullptr || bytes->empty()) return result.error("invalid-arguments", "There is nothing to print.");
    const std::string jobName = vitrail::textValue(call.arguments, "jobName", "Morvado");
    result.success(queues.sendRaw(printer, jobName, *bytes));
  } else if (call.method == "waitForJob") {
    const std::string printer = vitrail::textValue(call.arguments, "printer");
    const vitrail::EncodableValue* job = vitrail::findValue(call.arguments, "job");
    const vitrail::EncodableValue* wait = vitrail::findValue(call.arguments, "waitMs");
    const std::optional<std::int64_t> jobNumber = job != nullptr ? job->integer() : std::nullopt;
    const std::optional<std::int64_t> waitMs = wait != nullptr ? wait->integer() : std::nullopt;
    // The limit of 600000 ms is the ten minutes of the message, and it also keeps the cast to int
    // below from losing anything. A wait of 0 is allowed and means not to wait for the job to end.
    if (printer.empty() || !jobNumber || !waitMs || *waitMs < 0 || *waitMs > 600000) {
      return result.error("invalid-arguments", "A printer, a job and a wait of at most 10 minutes are needed.");
    }
    // Running out of time is not an error: the answer then carries a state such as "processing",
    // and the caller decides whether to wait again.
    const morvado::plugins::PrintJobState state = queues.waitForJob(printer, *jobNumber, static_cast<int>(*waitMs));
    vitrail::EncodableMap answer;
    answer.emplace("state", state.state);
    vitrail::EncodableList reasons;
    for (const std::string& reason : state.reasons) reasons.emplace_back(reason);
    answer.emplace("reasons", std::move(reasons));
    answer.emplace("message", state.message);
    result.success(answer);
  } else if (call.method == "cancelJob") {
    const std::string printer = vitrail::textValue(call.arguments, "printer");
    const vitrail::EncodableValue* job = vitrail::findValue(call.arguments, "job");
    const std::optional<std::int64_t> jobNumber = job != nullptr ? job->integer() : std::nullopt;
    // Zero and negative numbers must not reach cancelJob: CUPS reads job 0 as the current job and
    // -1 as all jobs of the queue.
    if (printer.empty() || !jobNumber || *jobNumber <= 0) {
      return result.error("invalid-arguments", "A printer and a job are needed.");
    }
    queues.cancelJob(printer, *jobNumber);
    result.success();
  } else {
    result.notImplemented();
  }
}

// Gives each known call a thread of its own, so a waitForJob of several minutes does not hold up a
// printRaw. Calls can therefore overlap and finish in another order than they came.
class PrinterQueuesPlugin : public vitrail::Plugin {
 public:
  explicit PrinterQueuesPlugin(VitrailDesktopPluginRegistrarRef registrar)
      : queues_(morvado::plugins::systemPrinterQueues()),
        channel_(VitrailDesktopPluginRegistrarGetMessenger(registrar), "morvado/printer_queues",
                 [this](const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
                   // Unknown methods are answered without starting a thread. A new method has to
                   // be named here as well as in answer(), or it is refused before it gets there.
                   if (call.method != "listPrinters" && call.method != "printRaw" && call.method != "waitForJob" &&
                       call.method != "cancelJob") {
                     return result->notImplemented();
                   }
                   // The thread holds only the queues and the result, so it may outlive the plugin.
                   std::thread([queues = queues_, call, result] {
                     // An exception that left the thread's function would end the whole process,
                     // so it becomes an error answer instead.
                     try {
                       answer(*queues, call, *result);
                     } catch (const std::exception& error) {
                       result->error("printer-error", error.what());
                     }
                   }).detach();
                 }) {}

 private:
  // Shared because each running thread holds a copy of the pointer; the queues go away with the
  // last holder. Declared before channel_, so it is ready before the handler that uses it.
  std::shared_ptr<PrinterQueues> queues_;
  vitrail::MethodChannel channel_;
};

}  // namespace

// Hands the plugin's ownership to keepPluginAlive, as nothing here holds on to it.
void PrinterQueuesPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepPluginAlive(registrar, std::make_unique<PrinterQueuesPlugin>(registrar));
}
