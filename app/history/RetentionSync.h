#pragma once

#include <QObject>

namespace hushnow {

class LessonStore;
class Settings;

// Keeps the store's retention and the `history.retentionDays` setting the
// same, whichever is changed (Settings → General or the History tab). A
// retention chosen in the history file before the setting existed is carried
// over into the setting once; from then on the setting leads.
class RetentionSync : public QObject {
    Q_OBJECT
public:
    // Marks, in the history file, that its retention was carried over.
    static constexpr const char* carriedOverKey = "retention_in_settings";

    RetentionSync(Settings& settings, LessonStore& store, QObject* parent = nullptr);

private:
    void toStore();
    void toSettings();

    Settings& settings_;
    LessonStore& store_;
};

}  // namespace hushnow
