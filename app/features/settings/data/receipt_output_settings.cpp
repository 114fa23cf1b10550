/*
 * Provides the four receipt output settings, each holder built on the shared preferences. Keys,
 * defaults and limits belong to the notifier classes, so a change to those is made there and not
 * here.
 */
#include "features/settings/data/receipt_output_settings.h"

namespace morvado {

const StateNotifierProvider<PaperWidthNotifier> paperWidthProvider{
    "paperWidthProvider", [](Ref& ref) { return std::make_shared<PaperWidthNotifier>(ref.read(preferencesProvider)); }};

const StateNotifierProvider<PrintModeNotifier> printModeProvider{
    "printModeProvider", [](Ref& ref) { return std::make_shared<PrintModeNotifier>(ref.read(preferencesProvider)); }};

const StateNotifierProvider<AutoCutNotifier> autoCutProvider{
    "autoCutProvider", [](Ref& ref) { return std::make_shared<AutoCutNotifier>(ref.read(preferencesProvider)); }};

// Its set() keeps the count between 0 and 15: 20 is stored as 15, and -1 as 0.
const StateNotifierProvider<EndFeedLinesNotifier> endFeedLinesProvider{
    "endFeedLinesProvider",
    [](Ref& ref) { return std::make_shared<EndFeedLinesNotifier>(ref.read(preferencesProvider)); }};

}  // namespace morvado
