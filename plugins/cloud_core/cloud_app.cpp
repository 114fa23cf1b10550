/*
 * Keeps the process's one set of options, empty until assigned.
 */
#include "cloud_app.h"

namespace morvado::plugins {

std::optional<CloudOptions>& CloudApp::defaultOptions() {
  static std::optional<CloudOptions> options;
  return options;
}

}  // namespace morvado::plugins
