#pragma once

// Opens a console for the process and points the standard streams at it.
void CreateAndAttachConsole();
