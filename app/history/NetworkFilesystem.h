#pragma once

#include <QString>

#include <optional>

namespace hushnow::NetworkFilesystem {

// Whether a filesystem of this statfs(2) type keeps its files elsewhere: on a
// file server (NFS, SMB/CIFS, AFS, Coda, NCP, 9P, Ceph) or in a user-space
// program (FUSE, which sshfs and most desktop network mounts use). SQLite's
// write-ahead log needs memory shared between its users, which these do not
// give.
bool isNetworkType(unsigned long type);

// The type of the filesystem that holds `path`, or of its nearest folder that
// exists; nothing when even that cannot be told.
std::optional<unsigned long> typeOf(const QString& path);

// Whether `path` is, or would be, on such a filesystem; false when unknown.
bool holds(const QString& path);

}  // namespace hushnow::NetworkFilesystem
