/*
 * Keeps one ProfileRow per stored profile, in store order, and carries out each row's requests on
 * the ProfileStore, Settings and AudioOutput. showProfiles reconciles the rows with the store on
 * every profilesChanged, while showUseButton and showPlaying follow the detection mode and
 * playback. The block alone holds the expansion state (expandedId_, editedName_) and which profile
 * is playing (playingId_), and pushes them to rows through setExpanded and setPlaying. Row
 * handlers capture the profile id and look it up again with current, so a request for a profile
 * deleted meanwhile leaves the store untouched.
 */
#include "app/ui/train/SavedProfilesBlock.h"

#include "app/audio/AudioOutput.h"
#include "app/settings/ProfileStore.h"
#include "app/settings/Settings.h"
#include "app/ui/controls/BorderedButton.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/train/ProfileRow.h"
#include "app/ui/train/RecorderBlock.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace hushnow {

const QString SavedProfilesBlock::nothingTrainedText = QStringLiteral("Nothing trained yet.");

SavedProfilesBlock::SavedProfilesBlock(Settings& settings, ProfileStore& profiles, AudioOutput& output, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      profiles_(profiles),
      output_(&output),
      useForDetection_(new BorderedButton(QStringLiteral("Use these for detection"))),
      nothingTrained_(new TextLabel(nothingTrainedText, TextStyle::callout, ThemeColor::secondary)),
      rowArea_(new QWidget) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* heading = new QHBoxLayout;
    heading->addWidget(new TextLabel(QStringLiteral("Saved profiles"), TextStyle::headline));
    heading->addStretch(1);
    heading->addWidget(useForDetection_);
    column->addLayout(heading);
    column->addWidget(nothingTrained_);
    auto* rows = new QVBoxLayout(rowArea_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    column->addWidget(rowArea_);

    // Once the mode is trained, detectionFilterModeChanged runs showUseButton, which hides this
    // button.
    connect(useForDetection_, &BorderedButton::clicked, this,
            [this] { settings_.setDetectionFilterMode(DetectionFilterMode::trained); });
    connect(&settings_, &Settings::detectionFilterModeChanged, this, &SavedProfilesBlock::showUseButton);
    connect(&profiles_, &ProfileStore::profilesChanged, this, &SavedProfilesBlock::showProfiles);
    connect(&output, &AudioOutput::isPlayingChanged, this, &SavedProfilesBlock::showPlaying);
    showProfiles();
}

// A linear search by id; null when no row shows that profile.
ProfileRow* SavedProfilesBlock::row(const Uuid& id) const {
    const auto it = std::find_if(rows_.begin(), rows_.end(), [&](ProfileRow* r) { return r->profile().id == id; });
    return it == rows_.end() ? nullptr : *it;
}

// Returns a copy of the stored profile, or nullopt once it is gone, so callers act on its current
// name and state.
std::optional<TrainedProfile> SavedProfilesBlock::current(const Uuid& id) const {
    for (const TrainedProfile& p : profiles_.profiles())
        if (p.id == id) return p;
    return std::nullopt;
}

// The rows are kept by profile id and only added, removed, reordered and
// updated, so an open rename field keeps its text, cursor and focus.
void SavedProfilesBlock::showProfiles() {
    const std::vector<TrainedProfile>& profiles = profiles_.profiles();
    // If the expanded profile was deleted, its expansion and edit are dropped.
    if (expandedId_ && !current(*expandedId_)) {
        expandedId_.reset();
        editedName_.clear();
    }

    std::vector<ProfileRow*> kept;
    for (const TrainedProfile& p : profiles) {
        // If the store holds an id twice, only its first occurrence gets a row.
        if (std::any_of(kept.begin(), kept.end(), [&](ProfileRow* r) { return r->profile().id == p.id; })) continue;
        ProfileRow* r = row(p.id);
        if (!r) {
            r = new ProfileRow(p);
            connectRow(r);
        }
        r->setProfile(p, profiles_.recordingURL(p).has_value());
        kept.push_back(r);
    }
    for (ProfileRow* r : rows_)
        if (std::find(kept.begin(), kept.end(), r) == kept.end()) r->deleteLater();
    rows_ = std::move(kept);

    auto* layout = static_cast<QVBoxLayout*>(rowArea_->layout());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // For rows A, B, C and a store order of B, A, C, B sits at index 1, so it is moved to 0,
        // which puts A at 1 and C at 2 without moving them.
        if (layout->indexOf(rows_[i]) != static_cast<int>(i)) {
            layout->removeWidget(rows_[i]);
            layout->insertWidget(static_cast<int>(i), rows_[i]);
        }
        const bool expanded = expandedId_ && rows_[i]->profile().id == *expandedId_;
        rows_[i]->setExpanded(expanded, expanded ? editedName_ : QString());
    }
    // A row going away leaves the layout at once, not only when it is deleted.
    for (int i = layout->count() - 1; i >= static_cast<int>(rows_.size()); --i) {
        if (QWidget* w = layout->itemAt(i)->widget()) {
            layout->removeWidget(w);
            w->hide();
        }
    }

    nothingTrained_->setVisible(profiles.empty());
    rowArea_->setVisible(!profiles.empty());
    showUseButton();
    showPlaying();
}

void SavedProfilesBlock::showUseButton() {
    useForDetection_->setVisible(!profiles_.profiles().empty() &&
                                 settings_.detectionFilterMode() != DetectionFilterMode::trained);
}

void SavedProfilesBlock::showPlaying() {
    // Once the output is gone or has stopped, no row is marked playing.
    if (!output_ || !output_->isPlaying()) playingId_.reset();
    for (ProfileRow* r : rows_) r->setPlaying(playingId_ && r->profile().id == *playingId_);
}

void SavedProfilesBlock::connectRow(ProfileRow* r) {
    const Uuid id = r->profile().id;
    connect(r, &ProfileRow::enabledToggled, this, [this, id](bool enabled) {
        if (const auto p = current(id)) profiles_.setEnabled(enabled, *p);
    });
    connect(r, &ProfileRow::editedNameChanged, this, [this, id](const QString& text) {
        // Edits from a row that is not the expanded one are ignored.
        if (expandedId_ == id) editedName_ = text;
    });
    connect(r, &ProfileRow::expandRequested, this, [this, id] { expand(id); });
    connect(r, &ProfileRow::collapseRequested, this, [this, id] {
        // The row collapses even if its profile vanished and the rename was skipped.
        if (const auto p = current(id)) renameTo(*p, editedName_);
        collapse();
    });
    connect(r, &ProfileRow::renameRequested, this, [this, id] {
        if (const auto p = current(id)) renameTo(*p, editedName_);
    });
    connect(r, &ProfileRow::playRequested, this, [this, id] { play(id); });
    connect(r, &ProfileRow::deleteConfirmed, this, [this, id] { remove(id); });
}

void SavedProfilesBlock::renameTo(const TrainedProfile& profile, const QString& editedName) {
    // For a field of "  ", the stored name goes back into editedName_ and into the expanded row's
    // field.
    if (RecorderBlock::withoutBlanks(editedName).isEmpty()) {
        // An emptied field is a slip, not a name: the profile keeps the one it had.
        editedName_ = QString::fromStdString(profile.name);
        if (ProfileRow* r = row(profile.id); r && r->isExpanded()) r->setExpanded(true, editedName_);
        return;
    }
    // A non-blank name is saved as typed, untrimmed, and only when it differs from the stored one.
    if (editedName.toStdString() != profile.name) profiles_.rename(profile, editedName.toStdString());
}

void SavedProfilesBlock::expand(const Uuid& id) {
    const auto p = current(id);
    if (!p) return;
    // Expanding starts from the stored name, which discards an unsaved edit in the previously
    // expanded row.
    editedName_ = QString::fromStdString(p->name);
    expandedId_ = id;
    for (ProfileRow* r : rows_) {
        const bool expanded = r->profile().id == id;
        r->setExpanded(expanded, expanded ? editedName_ : QString());
    }
}

void SavedProfilesBlock::collapse() {
    expandedId_.reset();
    editedName_.clear();
    for (ProfileRow* r : rows_) r->setExpanded(false, {});
}

void SavedProfilesBlock::play(const Uuid& id) {
    if (!output_) return;
    // Play on the playing row stops it; on another row it switches to that recording.
    if (output_->isPlaying() && playingId_ == id) {
        output_->stopPlayback();
        return;
    }
    const auto p = current(id);
    if (!p) return;
    const std::optional<QString> recording = profiles_.recordingURL(*p);
    // Profiles without a recording file cannot be played.
    if (!recording) return;
    // The id is set before play, so a showPlaying caused by the output's change signal already
    // marks this row.
    playingId_ = id;
    output_->play(*recording);
    showPlaying();
}

void SavedProfilesBlock::remove(const Uuid& id) {
    const auto p = current(id);
    if (!p) return;
    // The recording is about to go: it must not be playing.
    if (playingId_ == id && output_) output_->stopPlayback();
    // Collapsing first removes the deleted id from the expansion state before the store changes.
    if (expandedId_ == id) collapse();
    profiles_.remove(*p);
}

}  // namespace hushnow
