/*
 * Shows one checkbox per trained profile and two warnings, keeping the chips in step with the
 * store through its profilesChanged signal. The warnings are made once and stay in the column,
 * while the chips live in a separate area inserted between them. That area is rebuilt only when
 * the profiles' ids or names change; otherwise the chips are just re-ticked. Each chip's click
 * finds its profile by id at that moment and asks the store to enable or disable it, and the
 * store's change signal brings the result back here.
 */
#include "app/ui/panel/TrainedProfileChips.h"

#include "app/settings/ProfileStore.h"
#include "app/ui/controls/CheckBoxRow.h"
#include "app/ui/controls/FlowRow.h"
#include "app/ui/controls/TextLabel.h"

#include <QVBoxLayout>

namespace hushnow {

const QString TrainedProfileChips::nothingTrainedText = QStringLiteral(
    "Nothing trained yet, so the detector is falling back to full range. Open Train to teach it a sound.");
const QString TrainedProfileChips::allOffText =
    QStringLiteral("All profiles are off, so the detector is falling back to full range.");

namespace {

// Wraps so the long notes fit the column's width.
TextLabel* warning(const QString& text) {
    auto* label = new TextLabel(text, TextStyle::caption2, ThemeColor::orange);
    label->setWordWrap(true);
    return label;
}

}  // namespace

TrainedProfileChips::TrainedProfileChips(ProfileStore& profiles, QWidget* parent)
    : QWidget(parent), profiles_(profiles), nothingTrained_(warning(nothingTrainedText)), allOff_(warning(allOffText)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(nothingTrained_);
    column->addWidget(allOff_);
    connect(&profiles_, &ProfileStore::profilesChanged, this, &TrainedProfileChips::showProfiles);
    showProfiles();
}

bool TrainedProfileChips::showsNothingTrained() const { return !nothingTrained_->isHidden(); }
bool TrainedProfileChips::showsAllOff() const { return !allOff_->isHidden(); }

void TrainedProfileChips::showProfiles() {
    const std::vector<TrainedProfile>& profiles = profiles_.profiles();
    std::vector<std::pair<Uuid, std::string>> keys;
    keys.reserve(profiles.size());
    for (const TrainedProfile& p : profiles) keys.emplace_back(p.id, p.name);
    // A checkbox's own click changes the store, which lands here while the
    // checkbox is still in its click handler: then only the ticks change and
    // the checkbox lives on.
    if (keys != chipKeys_) {
        rebuildChips(profiles);
        chipKeys_ = std::move(keys);
    }
    // chips_ was built from this same list in the same order, so index i of one matches index i of
    // the other.
    for (std::size_t i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(profiles[i].isEnabled);

    nothingTrained_->setVisible(profiles.empty());
    // Shown only when there are profiles, so this note and the nothing-trained note never show
    // together.
    allOff_->setVisible(!profiles.empty() && profiles_.enabledProfiles().empty());
}

void TrainedProfileChips::rebuildChips(const std::vector<TrainedProfile>& profiles) {
    if (chipArea_) {
        // Later: the list can change while one of these chips is handling its click.
        chipArea_->hide();
        // deleteLater defers the destruction to the event loop, and hiding first takes the area
        // out of view at once.
        chipArea_->deleteLater();
        chipArea_ = nullptr;
    }
    chips_.clear();
    if (profiles.empty()) return;

    chipArea_ = new QWidget;
    auto* flow = new FlowRow(10, chipArea_);
    for (const TrainedProfile& profile : profiles) {
        auto* chip = new CheckBoxRow(QString::fromStdString(profile.name), TextStyle::caption2);
        // Captured by id, not by index or pointer, because the store's list can be replaced before
        // the click arrives.
        const Uuid id = profile.id;
        connect(chip, &CheckBoxRow::clicked, this, [this, id](bool enabled) {
            for (const TrainedProfile& p : profiles_.profiles()) {
                if (p.id == id) {
                    const TrainedProfile profile = p;  // the store replaces its list while setting
                    profiles_.setEnabled(enabled, profile);
                    return;
                }
            }
            showProfiles();  // gone meanwhile: show the store as it is
        });
        flow->addWidget(chip);
        chips_.push_back(chip);
    }
    // Index 1 puts the area after the nothing-trained note and before the all-off note.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, chipArea_);
}

}  // namespace hushnow
