/*
 * Reads settings from a list of JSON files into one layer, keeping for each key the value and the
 * path of the first file that gave it an acceptable value. load skips missing files, and logs and
 * skips unreadable files, files that are not objects, unknown keys and values
 * SettingsCatalog::problemWith rejects, so everything stored has passed that check. The typed
 * getters read a stored value through JsonValueKinds and give nothing for an absent key. system
 * builds one layer from recommended.json and one from managed.json in the configuration folders.
 */
#include "app/settings/SettingsLayer.h"

#include "app/platform/Diagnostics.h"
#include "app/settings/JsonValueKinds.h"
#include "app/settings/NonFiniteNumbers.h"
#include "app/settings/SettingsCatalog.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>

namespace hushnow {

// Starting from an empty object lets find work on a layer that loaded no file.
SettingsLayer::SettingsLayer() : values_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}
// Defined here, where nlohmann::json is complete, as unique_ptr's destructor and move assignment
// need.
SettingsLayer::~SettingsLayer() = default;
SettingsLayer::SettingsLayer(SettingsLayer&&) noexcept = default;
SettingsLayer& SettingsLayer::operator=(SettingsLayer&&) noexcept = default;

// Keeps XDG_CONFIG_DIRS order, and load lets earlier files win: "/a:rel:/b" gives files under /a
// and /b only.
QStringList SettingsLayer::systemFiles(const QString& name) {
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/etc/xdg");
    QStringList files;
    for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts))
        // Relative entries are not valid there and would depend on the working folder.
        if (QDir::isAbsolutePath(dir)) files << QDir(dir).filePath(QStringLiteral("HushNow/") + name);
    return files;
}

SettingsLayer SettingsLayer::load(const QStringList& files) {
    SettingsLayer layer;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.exists()) continue;
        if (!file.open(QIODevice::ReadOnly)) {
            Diagnostics::log(QStringLiteral("could not read %1; its settings are ignored").arg(path));
            continue;
        }
        // With exceptions off, a malformed file parses to a discarded value, which is not an
        // object, so it is logged and skipped below.
        const nlohmann::json parsed =
            nlohmann::json::parse(nullNonFiniteNumbers(file.readAll().toStdString()), nullptr, false);
        if (!parsed.is_object()) {
            Diagnostics::log(QStringLiteral("%1 is not a JSON object; its settings are ignored").arg(path));
            continue;
        }
        for (const auto& [key, value] : parsed.items()) {
            // files_ records only accepted values, so a value rejected in an earlier file still
            // lets a later file set that key.
            if (layer.files_.contains(key)) continue;  // an earlier folder set it
            const SettingDescription* setting = SettingsCatalog::find(key);
            if (!setting) {
                Diagnostics::log(
                    QStringLiteral("%1: \"%2\" is no setting; ignored").arg(path, QString::fromStdString(key)));
                continue;
            }
            if (const auto problem = SettingsCatalog::problemWith(*setting, value)) {
                Diagnostics::log(QStringLiteral("%1: %2 is %3; ignored")
                                     .arg(path, QString::fromStdString(key), QString::fromStdString(*problem)));
                continue;
            }
            (*layer.values_)[key] = value;
            layer.files_.emplace(key, path);
        }
    }
    return layer;
}

const nlohmann::json* SettingsLayer::find(std::string_view key) const {
    const auto it = values_->find(key);
    return it == values_->end() ? nullptr : &*it;
}

// An empty QString when no file gave this key.
QString SettingsLayer::fileOf(std::string_view key) const {
    const auto it = files_.find(key);
    return it == files_.end() ? QString() : it->second;
}

// The getters give nothing both for an absent key and for whatever JsonValueKinds cannot read as
// the asked kind.
std::optional<double> SettingsLayer::number(std::string_view key) const {
    const nlohmann::json* value = find(key);
    return value ? JsonValueKinds::number(*value) : std::nullopt;
}

std::optional<int> SettingsLayer::integer(std::string_view key) const {
    const nlohmann::json* value = find(key);
    return value ? JsonValueKinds::integer(*value) : std::nullopt;
}

std::optional<bool> SettingsLayer::flag(std::string_view key) const {
    const nlohmann::json* value = find(key);
    return value ? JsonValueKinds::flag(*value) : std::nullopt;
}

std::optional<std::string> SettingsLayer::text(std::string_view key) const {
    const nlohmann::json* value = find(key);
    return value ? JsonValueKinds::text(*value) : std::nullopt;
}

// The recommended layer comes first and the managed one second, in that aggregate order.
SettingsLayers SettingsLayers::system() {
    return {SettingsLayer::load(SettingsLayer::systemFiles(QStringLiteral("recommended.json"))),
            SettingsLayer::load(SettingsLayer::systemFiles(QStringLiteral("managed.json")))};
}

}  // namespace hushnow
