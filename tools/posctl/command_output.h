// What posctl's printing commands share: the Qt application their drawing
// needs, off any screen, and writing their bytes to a file or standard output.
#pragma once

#include <QByteArray>
#include <QGuiApplication>

#include <memory>
#include <optional>
#include <string>

namespace posctl {

std::unique_ptr<QGuiApplication> offscreenApplication();
// To the file when given (written whole or not at all), else standard output.
int writeOutput(const QByteArray& bytes, const std::optional<std::string>& output, const char* command);

}  // namespace posctl
