/*
 * Builds the Settings tab: a segmented picker above a scroll area that holds all four sections,
 * with only the chosen one visible. A picker click is mapped back to a SettingsSection and handed
 * to setSection. setSection moves the picker and sets each section's visibility, so a click and a
 * call from code end in the same state. The input section is told whether the tab is showing when
 * the view is built, and again on every tab change.
 */
#include "app/ui/settings/SettingsView.h"

#include "app/audio/CalibrationWatchdog.h"
#include "app/audio/DeviceWatch.h"
#include "app/ui/controls/EnumSegments.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/navigation/AppNavigation.h"
#include "app/ui/settings/GeneralSection.h"
#include "app/ui/settings/InputSection.h"
#include "app/ui/settings/OverlaySection.h"
#include "app/ui/settings/TimetableSection.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hushnow {

SettingsView::SettingsView(Services services, QWidget* parent)
    : QWidget(parent),
      navigation_(services.navigation),
      picker_(new SegmentedPicker(segmentTitles<SettingsSection>())) {
    // A DeviceWatch made here is parented to this view, so it is destroyed with it. It must exist
    // before the watchdog below, which is built over it.
    DeviceWatch* devices = services.devices ? services.devices : new DeviceWatch(this);
    // A supplied watchdog is used as given; otherwise one is made over the settings and the device
    // lists chosen just above.
    CalibrationWatchdog* watchdog = services.calibrationWatchdog
                                        ? services.calibrationWatchdog
                                        : new CalibrationWatchdog(services.settings, *devices, this);
    input_ = new InputSection(services.settings, services.monitor, services.output, *devices, watchdog);
    overlay_ = new OverlaySection(services.settings);
    general_ = new GeneralSection(services.settings, services.loginItem);
    timetable_ = new TimetableSection(services.settings);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, topPadding, 0, 0);
    column->setSpacing(12);
    picker_->setFixedWidth(pickerWidth);
    picker_->setAccessibleName(QStringLiteral("Section"));
    column->addWidget(picker_, 0, Qt::AlignHCenter);

    // The form: centred, at most formWidth wide, scrolling when the window is short.
    auto* form = new QWidget;
    form->setMaximumWidth(formWidth);
    auto* sections = new QVBoxLayout(form);
    sections->setContentsMargins(0, 0, 0, 20);
    // This is the sections' top-to-bottom order in the form. Hidden widgets take no room in a Qt
    // layout, so only the visible section takes space.
    for (QWidget* section : {static_cast<QWidget*>(input_), static_cast<QWidget*>(overlay_),
                             static_cast<QWidget*>(timetable_), static_cast<QWidget*>(general_)})
        sections->addWidget(section);
    // The stretch keeps a short section pinned to the top of the form rather than spread down the
    // viewport.
    sections->addStretch(1);

    auto* centred = new QWidget;
    auto* row = new QHBoxLayout(centred);
    row->setContentsMargins(20, 0, 20, 0);
    // The form's weight of 100 against 1 on each side lets it grow until formWidth caps it, and
    // the sides split the rest. For example, 800 px less the 40 px of margins leaves 760: the form
    // takes 520 and each side takes 120.
    row->addStretch(1);
    row->addWidget(form, 100);
    row->addStretch(1);

    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    // A resizable widget follows the viewport's width, so the form reflows instead of scrolling
    // sideways, and the horizontal bar is turned off.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(centred);
    // With no background fill on the viewport or its content, the window behind shows through the
    // scroll area.
    scroll_->viewport()->setAutoFillBackground(false);
    centred->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    connect(picker_, &SegmentedPicker::activated, this, [this](int index) {
        // An index that maps to no section is ignored.
        if (const auto section = segmentValue<SettingsSection>(index)) setSection(*section);
    });
    // The first section is shown explicitly, so the picker and the sections' visibility agree from
    // the start.
    setSection(SettingsSection::input);

    input_->setLive(isLive());
    // The input section is live only while navigation has the Settings tab selected, and this is
    // checked again on every tab change.
    connect(&navigation_, &AppNavigation::selectedTabChanged, this, [this] { input_->setLive(isLive()); });
}

void SettingsView::setSection(SettingsSection section) {
    section_ = section;
    // The picker is moved here too, so a section set from code rather than by a click is still
    // shown as selected.
    picker_->setCurrentIndex(segmentIndex(section));
    input_->setVisible(section == SettingsSection::input);
    overlay_->setVisible(section == SettingsSection::overlay);
    general_->setVisible(section == SettingsSection::general);
    timetable_->setVisible(section == SettingsSection::timetable);
}

bool SettingsView::isLive() const { return navigation_.selectedTab() == MainTab::settings; }

}  // namespace hushnow
