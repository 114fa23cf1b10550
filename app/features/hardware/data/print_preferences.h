// The receipt-output settings as the printing code reads them: straight from
// the loaded preference store at the moment a job is built, so a job always uses
// what is stored now. A missing key, or one holding another type, gives the
// default; nothing is clamped here.
//
//   std::shared_ptr<Preferences> store = ref.read(preferencesProvider);
//   co_await store->load();
//   const int dots = paperWidthPxFromPrefs(*store);   // 576 when nothing is stored
#pragma once

#include "core/utils/preferences.h"

namespace morvado {

int paperWidthMmFromPrefs(const Preferences& store);     // paper_width_mm, 80
int paperWidthPxFromPrefs(const Preferences& store);     // its printable dots, 576
bool autoCutFromPrefs(const Preferences& store);         // receipt_auto_cut, true
int endFeedLinesFromPrefs(const Preferences& store);     // receipt_end_feed_lines, 5
bool isStrictPrintMode(const Preferences& store);        // print_mode other than exactly "raw"
bool usbAutoConnectFromPrefs(const Preferences& store);  // usb_auto_connect_enabled, true

}  // namespace morvado
