/*
 * Makes a new placeholder widget on each builder call; an empty argument reader is never called
 * and gives no arguments.
 */
#include "core/router/placeholder_page.h"

namespace morvado {

PageBuilder placeholderPage(const QString& title, PlaceholderArguments arguments) {
  return [title, arguments = std::move(arguments)](const RouteState& state) -> std::unique_ptr<QWidget> {
    return std::make_unique<PlaceholderScreen>(title, arguments ? arguments(state) : PlaceholderScreen::Arguments{});
  };
}

}  // namespace morvado
