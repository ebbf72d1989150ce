#pragma once

#include "app/settings/AtomicFile.h"
#include "app/settings/SettingsLayer.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <array>
#include <chrono>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QTimer;

namespace hushnow {

// The user's preferences: one JSON object of typed values in one file, read
// once at construction and rewritten whole (atomically) after changes. The
// rewrite waits a moment (saveDelay) so that a burst of changes, a slider's
// drag above all, is one write; it happens at once when the object goes or
// the application quits, and at once after every change where there is no
// application event loop to wait in.
// Every key is kept, including ones this program version does not know, so
// the parts of the program that keep their own keys here never lose them.
//
// Readers take a value only when it is of the asked kind and converts
// exactly; anything else reads as no value and the caller uses its default.
// A file that is missing, empty, not JSON or not an object reads as empty
// (and an unusable one is kept aside, not destroyed, by the first write).
//
// Around the user's values lie the administrator's (SettingsLayers): a
// managed value is read instead of the user's, and a recommended one where
// the user has none. Only the user's own values are ever written: a managed
// key is not written at all (the user's value, if any, stays in the file for
// the day the key is no longer managed).
// Main thread only.
class Preferences {
public:
    explicit Preferences(const QString& file, SettingsLayers layers = {});
    ~Preferences();

    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    const QString& file() const { return file_.path(); }

    bool contains(std::string_view key) const;
    // The administrator's layers this reads through.
    const SettingsLayer& recommended() const { return layers_.recommended; }
    const SettingsLayer& managed() const { return layers_.managed; }
    bool isManaged(std::string_view key) const { return layers_.managed.find(key) != nullptr; }

    // A JSON number that a double holds exactly (12 and 12.0 alike).
    std::optional<double> number(std::string_view key) const;
    // A JSON number with a whole value in int range: 12 and 12.0 read as 12.
    std::optional<int> integer(std::string_view key) const;
    // A JSON boolean, or a number that is exactly 0 or 1.
    std::optional<bool> flag(std::string_view key) const;
    // A JSON string.
    std::optional<std::string> text(std::string_view key) const;
    // The stored value as it is, for keys with a shape of their own.
    std::optional<nlohmann::json> value(std::string_view key) const;

    // Each setter has the file rewritten within saveDelay; a managed key is left alone. A non-finite
    // number cannot be written in JSON: its key is removed instead, so the
    // next run reads the default.
    void setNumber(std::string_view key, double value);
    void setInteger(std::string_view key, int value);
    void setFlag(std::string_view key, bool value);
    void setText(std::string_view key, std::string_view value);
    void setValue(std::string_view key, nlohmann::json value);
    void remove(std::string_view key);

    // The longest a change waits before it is written: a crash loses at most
    // the changes of this last moment.
    static constexpr std::chrono::milliseconds saveDelay{250};
    // Writes the changes not yet written, now.
    void flush();
    // A write that fails (a full disk, a read-only folder) leaves the file as
    // it was; the values stay here and are written again every retryDelay
    // until the disk takes them.
    static constexpr std::chrono::milliseconds retryDelay{2000};
    // Called once when writes start failing (again after one has succeeded),
    // with the reason.
    void setWriteFailureHandler(std::function<void(const QString& reason)> handler) {
        writeFailureHandler_ = std::move(handler);
    }

private:
    const nlohmann::json* find(std::string_view key) const;
    // The managed, the user's and the recommended value, where there is one.
    std::array<const nlohmann::json*, 3> candidates(std::string_view key) const;
    void save();

    AtomicFile file_;
    SettingsLayers layers_;
    bool unsaved_ = false;
    std::function<void(const QString& reason)> writeFailureHandler_;
    std::unique_ptr<QTimer> saveTimer_;  // only where there is an application
    // Behind a pointer so that the many users of the settings do not all
    // compile the whole JSON library.
    std::unique_ptr<nlohmann::json> values_;
};

}  // namespace hushnow
