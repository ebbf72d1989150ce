#pragma once

#include "dsp/TrainedProfile.h"

#include <QWidget>

#include <optional>

class QLineEdit;
class QToolButton;

namespace hushnow {

class BandCurveView;
class BorderedButton;
class TextLabel;
class ToggleSwitch;

// One saved profile: a switch that enables it, its name (a rename field
// when expanded), where it is strongest and when it was trained, its curve,
// and buttons to expand, play its recording and delete it. Deleting asks
// first, in the row, naming the profile. The row only shows and reports; the
// list it sits in decides what each request does.
class ProfileRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int collapsedCurveHeight = 64;
    static constexpr int expandedCurveHeight = 150;
    static const QString explanationText;
    static const QString noRecordingText;

    explicit ProfileRow(const TrainedProfile& profile, QWidget* parent = nullptr);

    // Shows a profile (the same id, possibly renamed, enabled or disabled).
    // `hasRecording`: a recording file exists to be played.
    void setProfile(const TrainedProfile& profile, bool hasRecording);
    // Expanded rows show the rename field holding `editedName`; a field
    // already holding it is left alone, so typing is not disturbed.
    void setExpanded(bool expanded, const QString& editedName);
    void setPlaying(bool playing);

    const TrainedProfile& profile() const { return profile_; }
    bool isExpanded() const { return expanded_; }
    bool isAskingToDelete() const;
    // "Talking  ·  trained 13 Dec 2026, 09:41" follows "Strongest around ".
    QString detailText() const;
    // "Delete “Talking” and its recording?"
    QString deleteQuestion() const;

    ToggleSwitch* enabledSwitch() const { return switch_; }
    TextLabel* nameLabel() const { return nameLabel_; }
    QLineEdit* nameField() const { return nameField_; }
    BandCurveView* curve() const { return curve_; }
    QToolButton* expandButton() const { return expand_; }
    QToolButton* playButton() const { return play_; }
    QToolButton* deleteButton() const { return delete_; }
    BorderedButton* renameButton() const { return rename_; }
    BorderedButton* confirmDeleteButton() const { return confirmDelete_; }
    BorderedButton* keepButton() const { return keep_; }
    TextLabel* noRecordingNote() const { return noRecording_; }

signals:
    void enabledToggled(bool enabled);
    void editedNameChanged(const QString& text);
    void expandRequested();
    void collapseRequested();  // renames to the edited text, then collapses
    void renameRequested();    // renames to the edited text, stays expanded
    void playRequested();      // play, or stop when playing
    void deleteConfirmed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void askToDelete(bool asking);
    void showButtons();

    TrainedProfile profile_;
    bool hasRecording_ = false;
    bool expanded_ = false;
    bool playing_ = false;
    ToggleSwitch* switch_;
    TextLabel* nameLabel_;
    QLineEdit* nameField_;
    TextLabel* detail_;
    BandCurveView* curve_;
    QToolButton* expand_;
    QToolButton* play_;
    QToolButton* delete_;
    QWidget* expandedDetail_;
    TextLabel* noRecording_;
    BorderedButton* rename_;
    QWidget* confirmStrip_;
    TextLabel* question_;
    BorderedButton* confirmDelete_;
    BorderedButton* keep_;
};

}  // namespace hushnow
