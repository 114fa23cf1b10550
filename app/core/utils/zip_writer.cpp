#include "core/utils/zip_writer.h"

#include <QBuffer>
#include <QTimeZone>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

#include <stdexcept>

namespace morvado {

namespace {

[[noreturn]] void fail() { throw std::runtime_error("Could not create ZIP archive"); }

constexpr QFileDevice::Permissions kMode0644 =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

}  // namespace

QByteArray encodeZip(const std::vector<ZipFile>& files, const QDateTime& modified) {
  QByteArray archive;
  QBuffer buffer(&archive);
  QuaZip zip(&buffer);
  zip.setUtf8Enabled(true);
  // The buffer can seek back, so sizes go into the local headers and no data descriptors follow.
  zip.setDataDescriptorWritingEnabled(false);
  if (!zip.open(QuaZip::mdCreate)) fail();

  // Whole seconds: the moment carries no fraction into the archive.
  const QDateTime time = QDateTime::fromSecsSinceEpoch(modified.toSecsSinceEpoch(), modified.timeZone());
  for (const ZipFile& file : files) {
    QuaZipNewInfo info(file.name);
    info.dateTime = time;
    info.setPermissions(kMode0644);
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION)) fail();
    if (entry.write(file.bytes) != file.bytes.size()) fail();
    entry.close();
    if (entry.getZipError() != ZIP_OK) fail();
  }
  zip.close();
  if (zip.getZipError() != ZIP_OK || archive.isEmpty()) fail();
  return archive;
}

}  // namespace morvado
