#pragma once

#include "dsp/TrainedProfile.h"

#include <QWidget>

#include <string>
#include <utility>
#include <vector>

namespace hushnow {

class CheckBoxRow;
class ProfileStore;
class TextLabel;

// Which trained profiles the detector listens for: one checkbox per profile,
// wrapping over as many rows as needed, and an orange note when nothing
// would be listened for, so the detector falls back to full range.
class TrainedProfileChips : public QWidget {
    Q_OBJECT
public:
    static const QString nothingTrainedText;
    static const QString allOffText;

    explicit TrainedProfileChips(ProfileStore& profiles, QWidget* parent = nullptr);

    // The chips in store order.
    const std::vector<CheckBoxRow*>& chips() const { return chips_; }
    bool showsNothingTrained() const;
    bool showsAllOff() const;

private:
    void showProfiles();
    void rebuildChips(const std::vector<TrainedProfile>& profiles);

    ProfileStore& profiles_;
    TextLabel* nothingTrained_;
    QWidget* chipArea_ = nullptr;
    std::vector<CheckBoxRow*> chips_;
    // What the chips were built for: each profile's id and name, in order.
    std::vector<std::pair<Uuid, std::string>> chipKeys_;
    TextLabel* allOff_;
};

}  // namespace hushnow
