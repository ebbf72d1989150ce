/*
 * Builds the bar's presets button and show-sign check box and keeps both in step with Settings.
 * The button pops up a two-level menu of groups and their presets. Choosing an entry applies that
 * preset, looked up by its id. showSettings then redraws the button title, the check marks and the
 * check box. It runs at construction, each time the menu opens, and after setting changes. Changes
 * are merged: aboutToChange only queues a single call from the event loop, so the new value is
 * stored by the time it is read.
 */
#include "app/ui/home/ScopePresetBar.h"

#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/BorderedButton.h"
#include "app/ui/controls/CheckBoxRow.h"
#include "app/ui/controls/InfoHover.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/home/PresetMenuEntry.h"
#include "dsp/Preset.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QWidgetAction>

namespace hushnow {

ScopePresetBar::ScopePresetBar(Settings& settings, InfoHint* hint, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      button_(new BorderedButton({}, QStringLiteral("slider.horizontal.below.rectangle"))),
      menu_(new QMenu(this)),
      showSign_(new CheckBoxRow(QStringLiteral("Show sign"), TextStyle::body)) {
    auto* row = new QHBoxLayout(this);
    // The 7-pixel margins above and below and the stretches on both sides keep the two controls
    // centred as a pair.
    row->setContentsMargins(0, 7, 0, 7);
    row->setSpacing(16);
    row->addStretch(1);
    row->addWidget(info(button_, hint, QStringLiteral("Presets"),
                        QStringLiteral("Each preset carries its tuning and what it does when it triggers. Classroom "
                                       "presets show the sign; teaching presets only measure, which is what you "
                                       "want when demonstrating rather than policing.")));
    row->addWidget(info(showSign_, hint, QStringLiteral("Show sign"),
                        QStringLiteral("Whether a trigger puts the full-screen sign up. Classroom presets turn it on; "
                                       "teaching presets leave it off, because you rarely want a sign covering the "
                                       "screen while demonstrating compression.")));
    row->addStretch(1);

    button_->setFont(Theme::font(TextStyle::title3, QFont::Medium));
    button_->setAccessibleName(QStringLiteral("Presets"));
    // Every preset becomes a checkable widget action in its group's submenu. The action's data
    // holds the preset id, which showSettings compares with the active id to place the check mark.
    for (const std::string& group : Preset::groups()) {
        QMenu* sub = menu_->addMenu(QString::fromStdString(group));
        for (const Preset& preset : Preset::inGroup(group)) {
            // A plain menu entry holds one line in one type: the detail
            // needs an entry of its own to sit under the name.
            auto* action = new QWidgetAction(sub);
            const QString name = QString::fromStdString(preset.name);
            action->setText(name);
            action->setCheckable(true);
            action->setData(QString::fromStdString(preset.id));
            action->setDefaultWidget(new PresetMenuEntry(name, QString::fromStdString(preset.detail), action));
            sub->addAction(action);
            // The id is copied into the lambda and looked up again when triggered; if find returns
            // null, nothing is applied.
            const std::string id = preset.id;
            connect(action, &QAction::triggered, this, [this, id] {
                if (const Preset* p = Preset::find(id)) settings_.apply(*p);
            });
        }
    }
    // Refreshing on aboutToShow brings the check marks up to date each time the menu opens.
    connect(menu_, &QMenu::aboutToShow, this, &ScopePresetBar::showSettings);
    connect(button_, &BorderedButton::clicked, this,
            [this] { menu_->popup(button_->mapToGlobal(QPoint(0, button_->height()))); });

    connect(showSign_, &CheckBoxRow::clicked, &settings_, &Settings::setShowSign);
    SchoolLock::apply(showSign_, settings_, SettingsTable::showSign.key);
    // Any setting may move the view off or onto its preset: look once the change is stored.
    connect(&settings_, &Settings::aboutToChange, this, [this] {
        // Merges a burst of changes made before the event loop runs into one queued refresh. The
        // flag is cleared before showSettings, so a change made after that queues again.
        if (pending_) return;
        pending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                pending_ = false;
                showSettings();
            },
            Qt::QueuedConnection);
    });
    showSettings();
}

QString ScopePresetBar::presetTitle() const {
    // The stored preset's name is shown only while every setting still matches it.
    return settings_.matchesActivePreset() ? settings_.activePresetName() : QStringLiteral("Custom");
}

void ScopePresetBar::showSettings() {
    button_->setText(presetTitle());
    showSign_->setChecked(settings_.showSign());
    // An entry is checked only while the settings still match the active preset, so once a setting
    // is edited no entry is checked, although the active id is still stored.
    const bool matches = settings_.matchesActivePreset();
    const QString active = settings_.activePresetID().value_or(QString());
    // Only top-level actions that carry a submenu are walked; each group's own preset actions are
    // the ones checked or cleared.
    for (QAction* groupAction : menu_->actions())
        if (QMenu* sub = groupAction->menu())
            for (QAction* action : sub->actions()) action->setChecked(matches && action->data().toString() == active);
}

}  // namespace hushnow
