#pragma once

#include "dsp/TrainedProfile.h"
#include "dsp/Uuid.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace hushnow {

class AudioOutput;
class BorderedButton;
class ProfileRow;
class ProfileStore;
class Settings;
class TextLabel;

// The saved profiles, one row each in store order, and a shortcut to detect
// with them. At most one row is expanded; it keeps its rename text while the
// list changes underneath (a profile trained, enabled or deleted meanwhile).
class SavedProfilesBlock : public QWidget {
    Q_OBJECT
public:
    static const QString nothingTrainedText;

    SavedProfilesBlock(Settings& settings, ProfileStore& profiles, AudioOutput& output, QWidget* parent = nullptr);

    // Renames a profile to the edited text. A text with nothing but blanks
    // keeps the previous name (and puts it back in the field).
    void renameTo(const TrainedProfile& profile, const QString& editedName);

    const std::vector<ProfileRow*>& rows() const { return rows_; }
    ProfileRow* row(const Uuid& id) const;
    BorderedButton* useForDetectionButton() const { return useForDetection_; }
    TextLabel* nothingTrained() const { return nothingTrained_; }
    const std::optional<Uuid>& expandedId() const { return expandedId_; }
    const QString& editedName() const { return editedName_; }

private:
    void showProfiles();
    void showUseButton();
    void showPlaying();
    void connectRow(ProfileRow* row);
    void expand(const Uuid& id);
    void collapse();
    void play(const Uuid& id);
    void remove(const Uuid& id);
    std::optional<TrainedProfile> current(const Uuid& id) const;

    Settings& settings_;
    ProfileStore& profiles_;
    QPointer<AudioOutput> output_;
    BorderedButton* useForDetection_;
    TextLabel* nothingTrained_;
    QWidget* rowArea_;
    std::vector<ProfileRow*> rows_;
    std::optional<Uuid> expandedId_;
    QString editedName_;
    std::optional<Uuid> playingId_;  // whose recording the output plays
};

}  // namespace hushnow
