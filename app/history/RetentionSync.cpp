/*
 * Keeps the retention the same in the settings and in the history store, both ways; each side is
 * written only when its value differs, so the two change signals do not bounce back and forth.
 */
#include "app/history/RetentionSync.h"

#include "app/history/LessonStore.h"
#include "app/settings/Settings.h"

namespace hushnow {
namespace {

// The setting's 0 is the store's "forever".
std::optional<int> storeDays(int settingDays) {
    // 0 or less means forever: 0 gives none, 30 gives 30.
    return settingDays > 0 ? std::optional<int>(settingDays) : std::nullopt;
}

}  // namespace

RetentionSync::RetentionSync(Settings& settings, LessonStore& store, QObject* parent)
    : QObject(parent), settings_(settings), store_(store) {
    const QString carriedOver = QString::fromLatin1(carriedOverKey);
    // The carry-over runs once per history file, marked by the preference; a closed store skips
    // it.
    if (store_.isOpen() && !store_.preference(carriedOver)) {
        if (store_.hasRetentionChoice()) settings_.setHistoryRetentionDays(store_.retentionDays().value_or(0));
        store_.setPreference(carriedOver, QStringLiteral("1"));
    }
    toStore();
    connect(&settings_, &Settings::historyRetentionDaysChanged, this, &RetentionSync::toStore);
    connect(&store_, &LessonStore::retentionChanged, this, &RetentionSync::toSettings);
}

void RetentionSync::toStore() {
    const std::optional<int> days = storeDays(settings_.historyRetentionDays());
    if (store_.isOpen() && store_.retentionDays() != days) store_.setRetentionDays(days);
}

void RetentionSync::toSettings() {
    const int days = store_.retentionDays().value_or(0);
    if (settings_.historyRetentionDays() != days) settings_.setHistoryRetentionDays(days);
}

}  // namespace hushnow
