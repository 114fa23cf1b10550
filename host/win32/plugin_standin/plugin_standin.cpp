// A plugin whose native side on Windows is not part of this build: it
// registers, and its channel stays unanswered by any plugin.
#include STANDIN_HEADER

void STANDIN_REGISTER(VitrailDesktopPluginRegistrarRef) {}
