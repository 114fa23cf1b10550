// An XLSX workbook read back as a spreadsheet program reads it: openpyxl (python3-openpyxl) through
// read_workbook.py, as JSON: [{"name", "cells": {"A1": {"value", "bold", "fill"}}, "widths", "maxRow"}].
#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace morvado::testing {

inline nlohmann::json readWorkbook(const QByteArray& bytes) {
  QTemporaryDir folder;
  const QString file = QDir(folder.path()).filePath(QStringLiteral("book.xlsx"));
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) throw std::runtime_error("not written");
  out.close();
  QProcess python;
  python.start(QStringLiteral(PYTHON3_WITH_OPENPYXL), {QStringLiteral(WORKBOOK_READER), file});
  if (!python.waitForFinished(60000) || python.exitCode() != 0) {
    throw std::runtime_error("openpyxl could not read the workbook: " + python.readAllStandardError().toStdString());
  }
  return nlohmann::json::parse(python.readAllStandardOutput().toStdString());
}

}  // namespace morvado::testing
