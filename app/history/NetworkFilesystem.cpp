#include "app/history/NetworkFilesystem.h"

#include <QDir>
#include <QFileInfo>

#include <sys/vfs.h>

#include <array>

namespace hushnow::NetworkFilesystem {
namespace {

// The f_type values, as the kernel's magic numbers give them.
constexpr std::array<unsigned long, 11> networkTypes{
    0x6969,      // NFS
    0x517B,      // SMB (smbfs)
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2 (the smb3 client)
    0x65735546,  // FUSE
    0x5346414F,  // AFS (OpenAFS)
    0x6B414653,  // AFS (kernel kAFS)
    0x73757245,  // Coda
    0x564C,      // NCP
    0x01021997,  // 9P
    0x00C36400,  // Ceph
};

}  // namespace

bool isNetworkType(unsigned long type) {
    // f_type is signed on some platforms: compare its low 32 bits.
    const unsigned long low = type & 0xFFFFFFFFUL;
    for (unsigned long network : networkTypes)
        if (low == network) return true;
    return false;
}

std::optional<unsigned long> typeOf(const QString& path) {
    QString probe = QFileInfo(path).absoluteFilePath();
    // The file may not exist yet: its folder, or the nearest one that does.
    while (!probe.isEmpty()) {
        struct statfs info {};
        if (::statfs(QFile::encodeName(probe).constData(), &info) == 0) return static_cast<unsigned long>(info.f_type);
        const QString parent = QFileInfo(probe).absolutePath();
        if (parent == probe) break;
        probe = parent;
    }
    return std::nullopt;
}

bool holds(const QString& path) {
    const std::optional<unsigned long> type = typeOf(path);
    return type && isNetworkType(*type);
}

}  // namespace hushnow::NetworkFilesystem
