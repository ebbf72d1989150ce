#pragma once

#include "app/settings/AtomicFile.h"
#include "dsp/TrainedProfile.h"

#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace hushnow {

// The trained sound profiles, kept in <folder>/profiles.json, and the folder
// of the recordings made while training them (<folder>/recordings).
//
// Every change replaces the list, announces it with profilesChanged (the
// store already holds the new list then) and saves the whole list
// atomically. File errors are silent: the list in memory stays as it is.
// Main thread only.
class ProfileStore : public QObject {
    Q_OBJECT

public:
    // The folder defaults to $XDG_DATA_HOME/HushNow. It and its recordings
    // folder are created here (a failure is ignored), then the list is loaded.
    explicit ProfileStore(QObject* parent = nullptr);
    explicit ProfileStore(const QString& folder, QObject* parent = nullptr);

    const QString& url() const { return file_.path(); }
    const QString& recordingsFolder() const { return recordingsFolder_; }

    // All profiles in the order they were added.
    const std::vector<TrainedProfile>& profiles() const { return profiles_; }
    void setProfiles(std::vector<TrainedProfile> profiles);

    // The enabled profiles, in order.
    std::vector<TrainedProfile> enabledProfiles() const;

    // The band-wise largest weight over the enabled profiles with one weight
    // per band, scaled so the largest is 1. No value when there is no such
    // profile or every weight is 0.
    std::optional<std::vector<float>> combinedWeights() const;

    void add(const TrainedProfile& profile);
    // These act on the first profile with the same id; nothing happens (no
    // announcement, no save) when there is none.
    void setEnabled(bool enabled, const TrainedProfile& profile);
    void rename(const TrainedProfile& profile, const std::string& name);  // taken as given, even empty
    // Deletes the profile's recording (if any) and every profile with its id.
    void remove(const TrainedProfile& profile);

    // Where the profile's recording is, when it has one and the file exists.
    std::optional<QString> recordingURL(const TrainedProfile& profile) const;

signals:
    void profilesChanged(const std::vector<hushnow::TrainedProfile>& profiles);

private:
    void load();
    void save();
    std::optional<QString> recordingPath(const TrainedProfile& profile) const;

    QString recordingsFolder_;
    AtomicFile file_;
    std::vector<TrainedProfile> profiles_;
};

}  // namespace hushnow
