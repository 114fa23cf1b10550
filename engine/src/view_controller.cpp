/*
 * Joins an engine, a view and the app library. create() resolves the library's entry, builds the
 * view and runs the entry with a table of host functions; through these the app sets its root
 * widget, sends messages and registers handlers, each finding the controller again through the
 * context pointer. The destructor takes the parts down in a fixed order.
 */
#include "view_controller.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

namespace vitrail {

namespace {

void setRootWidget(void* context, void* widget) {
  // The void pointer must have been made from a QWidget*, since the cast back cannot adjust the
  // address of a derived class.
  static_cast<ViewController*>(context)->view()->setContent(static_cast<QWidget*>(widget));
}

void sendMessage(void* context, const char* channel, const uint8_t* message, size_t size,
                 VitrailAppReplyCallback reply, void* userData) {
  // The message is delivered in a later turn, when the app's buffer may be gone.
  std::vector<uint8_t> copy(message, message + size);
  static_cast<ViewController*>(context)->engine().hub().sendFromApp(channel, std::move(copy), reply, userData);
}

void setMessageHandler(void* context, const char* channel, VitrailAppMessageHandler handler, void* userData) {
  static_cast<ViewController*>(context)->engine().hub().setAppHandler(channel, handler, userData);
}

}  // namespace

std::unique_ptr<ViewController> ViewController::create(int width, int height, std::unique_ptr<Engine> engine) {
  std::unique_ptr<ViewController> controller(new ViewController(std::move(engine)));
  controller->appLibrary_.setFileName(controller->engine_->appLibraryPath());
  const std::string& named = controller->engine_->entryPoint();
  const std::string entryName = named.empty() ? VITRAIL_DEFAULT_ENTRY_POINT : named;
  auto entry = reinterpret_cast<VitrailAppEntry>(controller->appLibrary_.resolve(entryName.c_str()));
  if (entry == nullptr) {
    std::fprintf(stderr, "%s\n", qPrintable(controller->appLibrary_.errorString()));
    // The engine is destroyed together with the controller here.
    return nullptr;
  }

  Engine* engineOfView = controller->engine_.get();
  controller->view_ = new EngineView([engineOfView] { engineOfView->frameRendered(); });
  // View and engine must be joined before runApp(), because the entry may set its root widget
  // straight away.
  controller->engine_->setView(controller->view_);
  const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
  // The host's size is in physical pixels and Qt's in logical ones: a width of 1200 at ratio 1.5
  // becomes 800.
  controller->view_->resize(qRound(width / ratio), qRound(height / ratio));
  controller->runApp(entry);
  return controller;
}

void ViewController::runApp(VitrailAppEntry entry) {
  std::vector<const char*> argv;
  for (const auto& argument : engine_->arguments()) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  // The argument count leaves out the closing null: two arguments make three entries and a count
  // of 2. This table and the pointer array last until the entry returns, so the app must copy what
  // it needs later.
  const VitrailAppHost host{sizeof(VitrailAppHost), static_cast<int>(argv.size() - 1), argv.data(), this,
                            &setRootWidget, &sendMessage, &setMessageHandler};
  entry(&host);
}

ViewController::~ViewController() {
  // The app's widgets go before the plugins they may still be talking to.
  delete view_.data();
  // Cleared before the engine goes, so plugins asking for the view during their release get null.
  engine_->setView(nullptr);
  engine_.reset();
}

}  // namespace vitrail
