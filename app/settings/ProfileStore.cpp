/*
 * Keeps the trained profiles in memory, mirrors them to profiles.json through an AtomicFile, and
 * owns the recordings folder beside that file. The constructor creates both folders and then loads
 * the file. A successful decode is saved again at once through setProfiles. A failed decode leaves
 * the list empty and asks the file to be kept aside before the next write. Every edit copies the
 * list, changes the copy and passes it to setProfiles, which swaps it in, emits profilesChanged
 * and then saves.
 */
#include "app/settings/ProfileStore.h"

#include "app/platform/AppPaths.h"
#include "app/platform/Diagnostics.h"
#include "dsp/DetectionBands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace hushnow {

ProfileStore::ProfileStore(QObject* parent) : ProfileStore(AppPaths::applicationSupport(), parent) {}

// Both folders are made before load(), so the save that a successful load triggers has a directory
// to write into.
ProfileStore::ProfileStore(const QString& folder, QObject* parent)
    : QObject(parent),
      recordingsFolder_(folder + QStringLiteral("/recordings")),
      file_(folder + QStringLiteral("/profiles.json")) {
    QDir().mkpath(folder);
    QDir().mkpath(recordingsFolder_);
    load();
}

void ProfileStore::load() {
    const std::optional<QByteArray> bytes = file_.read();
    if (!bytes) return;  // no file yet, or unreadable: start empty
    std::optional<std::vector<TrainedProfile>> decoded =
        decodeProfiles(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    if (!decoded) {
        // Left as it is until the first change, which keeps it aside rather than destroy it.
        Diagnostics::log(QStringLiteral("could not read the profiles in %1; starting with none").arg(url()));
        file_.keepAsideBeforeNextWrite();
        return;
    }
    // Saved at once, so the file is in the current form after every launch.
    setProfiles(std::move(*decoded));
}

void ProfileStore::save() { file_.write(QByteArray::fromStdString(encodeProfiles(profiles_))); }

void ProfileStore::setProfiles(std::vector<TrainedProfile> profiles) {
    profiles_ = std::move(profiles);
    emit profilesChanged(profiles_);
    save();
}

std::vector<TrainedProfile> ProfileStore::enabledProfiles() const {
    std::vector<TrainedProfile> enabled;
    std::copy_if(profiles_.begin(), profiles_.end(), std::back_inserter(enabled),
                 [](const TrainedProfile& p) { return p.isEnabled; });
    return enabled;
}

// Example with two bands and two enabled profiles {0.2, 0.8} and {0.5, 0.4}: the band-wise maximum
// is {0.5, 0.8}, and dividing by 0.8 gives {0.625, 1}. A profile whose weight count differs from
// DetectionBands::count still marks anyEnabled but adds nothing to the result.
std::optional<std::vector<float>> ProfileStore::combinedWeights() const {
    bool anyEnabled = false;
    std::vector<float> combined(DetectionBands::count, 0.0f);
    for (const TrainedProfile& profile : profiles_) {
        if (!profile.isEnabled) continue;
        anyEnabled = true;
        if (profile.weights.size() != combined.size()) continue;
        for (std::size_t i = 0; i < combined.size(); ++i) combined[i] = std::max(combined[i], profile.weights[i]);
    }
    if (!anyEnabled) return std::nullopt;
    const float largest = *std::max_element(combined.begin(), combined.end());
    // Every band starts at 0, so largest is never below 0. A value of 0 means no enabled profile
    // gave a positive weight, and dividing by it would fill the result with NaN.
    if (!(largest > 0)) return std::nullopt;
    for (float& w : combined) w /= largest;
    return combined;
}

void ProfileStore::add(const TrainedProfile& profile) {
    // The edit works on a copy, so profiles_ only ever changes through setProfiles, which
    // announces the new list and saves it.
    std::vector<TrainedProfile> profiles = profiles_;
    profiles.push_back(profile);
    setProfiles(std::move(profiles));
}

void ProfileStore::setEnabled(bool enabled, const TrainedProfile& profile) {
    const auto it =
        std::find_if(profiles_.begin(), profiles_.end(), [&](const TrainedProfile& p) { return p.id == profile.id; });
    if (it == profiles_.end()) return;
    std::vector<TrainedProfile> profiles = profiles_;
    // The index found in profiles_ is valid in the copy, because the copy has the same order and
    // size.
    profiles[static_cast<std::size_t>(it - profiles_.begin())].isEnabled = enabled;
    setProfiles(std::move(profiles));
}

void ProfileStore::rename(const TrainedProfile& profile, const std::string& name) {
    const auto it =
        std::find_if(profiles_.begin(), profiles_.end(), [&](const TrainedProfile& p) { return p.id == profile.id; });
    if (it == profiles_.end()) return;
    std::vector<TrainedProfile> profiles = profiles_;
    profiles[static_cast<std::size_t>(it - profiles_.begin())].name = name;
    setProfiles(std::move(profiles));
}

void ProfileStore::remove(const TrainedProfile& profile) {
    // The recording is deleted while the profile's file name is still at hand. Whether or not that
    // delete succeeds, the profile is still removed.
    if (const std::optional<QString> recording = recordingPath(profile)) QFile::remove(*recording);
    const Uuid id = profile.id;  // the argument may be an element of the list
    std::vector<TrainedProfile> profiles;
    std::copy_if(profiles_.begin(), profiles_.end(), std::back_inserter(profiles),
                 [&](const TrainedProfile& p) { return p.id != id; });
    setProfiles(std::move(profiles));
}

// A recording is a plain file name inside the recordings folder. The name comes
// from a file the user can edit, so one that would reach elsewhere ("../x",
// "/x") is not followed, neither to play nor to delete.
std::optional<QString> ProfileStore::recordingPath(const TrainedProfile& profile) const {
    if (!profile.recordingFilename) return std::nullopt;
    const QString name = QString::fromStdString(*profile.recordingFilename);
    // "." and ".." would name the recordings folder itself or its parent, and a '/' anywhere in
    // the name would step out of the folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(u'\0')))
        return std::nullopt;
    return recordingsFolder_ + QLatin1Char('/') + name;
}

std::optional<QString> ProfileStore::recordingURL(const TrainedProfile& profile) const {
    std::optional<QString> path = recordingPath(profile);
    // Unlike recordingPath, this also requires an existing regular file. A recording that was
    // never written, or a directory with that name, gives no value.
    if (!path || !QFileInfo(*path).isFile()) return std::nullopt;
    return path;
}

}  // namespace hushnow
