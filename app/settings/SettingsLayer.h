#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hushnow {

// Settings that an administrator sets once for every account of the machine:
// the values of one kind of file (HushNow/recommended.json or
// HushNow/managed.json) in the system's configuration folders, read once.
// Same keys and value rules as the user's settings.json; a file that cannot
// be read, a key that names no setting and a value that does not fit its
// setting (kind, range, choices) are left out, each with one line in the
// diagnostics log. Where several folders hold the file, the first folder in
// XDG_CONFIG_DIRS wins key by key.
class SettingsLayer {
public:
    SettingsLayer();
    ~SettingsLayer();
    SettingsLayer(SettingsLayer&&) noexcept;
    SettingsLayer& operator=(SettingsLayer&&) noexcept;

    // The files, most important first; missing ones are skipped silently.
    static SettingsLayer load(const QStringList& files);
    // HushNow/<name> in each folder of $XDG_CONFIG_DIRS (default /etc/xdg), in order.
    static QStringList systemFiles(const QString& name);

    bool empty() const { return files_.empty(); }
    const nlohmann::json* find(std::string_view key) const;
    // The file a key's value came from; empty when the layer does not set it.
    QString fileOf(std::string_view key) const;

    // The value read as the setting's kind would be (see JsonValueKinds).
    std::optional<double> number(std::string_view key) const;
    std::optional<int> integer(std::string_view key) const;
    std::optional<bool> flag(std::string_view key) const;
    std::optional<std::string> text(std::string_view key) const;

private:
    std::unique_ptr<nlohmann::json> values_;  // one object, checked values only
    std::map<std::string, QString, std::less<>> files_;
};

// The two layers around the user's own settings: recommended values stand in
// for the defaults, managed ones win over the user's and cannot be changed.
struct SettingsLayers {
    SettingsLayer recommended;
    SettingsLayer managed;

    // From the system's configuration folders.
    static SettingsLayers system();
};

}  // namespace hushnow
