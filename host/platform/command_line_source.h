#pragma once

// Keeps the program's arguments as the process's command line.
void setCommandLineFromArguments(int argc, char** argv);
