// encodeZip: packs files into one ZIP archive in memory: entries in the given
// order, names in UTF-8, deflated, Unix mode 0644, the given modification time.
//
//   QByteArray archive = encodeZip({{csvBytes, "sales.csv"}, {gstBytes, "gst.csv"}}, clock.now());
//
// An empty list gives a valid, empty archive. Throws std::runtime_error
// "Could not create ZIP archive" when the archive cannot be encoded.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

namespace morvado {

struct ZipFile {
  QByteArray bytes;
  QString name;  // the entry's path inside the archive
};

QByteArray encodeZip(const std::vector<ZipFile>& files, const QDateTime& modified);

}  // namespace morvado
