// The app library's entry: the engine calls it once with the entry-point
// arguments (which the app does not read), a view to fill and its channels.
#include "app/app_root.h"
#include "app/startup_guard.h"
#include "core/services/platform_messenger.h"
#include "core/utils/owner_only_files.h"
#include "core/widgets/app_fonts.h"

#include "vitrail/vitrail_app.h"

#include <QCoreApplication>

extern "C" __attribute__((visibility("default"))) void vitrail_main(const VitrailAppHost* host) {
  morvado::keepNewFilesToOwner();
  QCoreApplication::setApplicationName(QStringLiteral("Morvado"));
  morvado::AppFonts::load();
  host->set_root_widget(host->context, morvado::rootOrStartupError([host] {
                          return new morvado::AppRoot(std::make_shared<morvado::PlatformMessenger>(*host));
                        }));
}
