// The register's files hold customers' names, phones and GSTINs: they stay its
// owner's, files 0600 and folders 0700, whatever umask the register was
// started with. The entry keeps whatever the process makes from then on to its
// owner; files and folders of the register's own that may be older (the
// database, its -wal and -shm, the preferences, the picture folder) are made
// or tightened where they are opened.
//
//   keepNewFilesToOwner();               // once, as the app starts
//   makeOwnerOnlyFolder(paths.dataDir);  // made, or tightened when it is there
//   restrictToOwner(databaseFile);       // a file that may be there already
#pragma once

#include <QFileDevice>
#include <QString>

namespace morvado {

inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The process's file-mode creation mask: nothing it creates is readable by another account.
void keepNewFilesToOwner();
// False when the folder could not be made.
bool makeOwnerOnlyFolder(const QString& path);
// Makes the missing folders of `path` owner-only and leaves those already there as they are (the user's Downloads);
// false when one could not be made.
bool makeMissingFoldersOwnerOnly(const QString& path);
// A file that is not there is left alone.
void restrictToOwner(const QString& path);

}  // namespace morvado
