#include "app/settings/Preferences.h"

#include "app/platform/Diagnostics.h"
#include "app/settings/JsonValueKinds.h"
#include "app/settings/NonFiniteNumbers.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cmath>

namespace hushnow {

Preferences::Preferences(const QString& file, SettingsLayers layers)
    : file_(file), layers_(std::move(layers)), values_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        saveTimer_ = std::make_unique<QTimer>();
        saveTimer_->setSingleShot(true);
        saveTimer_->setInterval(saveDelay);
        QObject::connect(saveTimer_.get(), &QTimer::timeout, [this] { flush(); });
        QObject::connect(app, &QCoreApplication::aboutToQuit, saveTimer_.get(), [this] { flush(); });
    }
    const std::optional<QByteArray> bytes = file_.read();
    if (!bytes) {
        if (QFile::exists(file)) {
            Diagnostics::log(QStringLiteral("could not read %1; using the default settings").arg(file));
            file_.keepAsideBeforeNextWrite();
        }
        return;
    }
    if (bytes->trimmed().isEmpty()) return;  // an empty file holds no settings; nothing to keep
    nlohmann::json parsed = nlohmann::json::parse(nullNonFiniteNumbers(bytes->toStdString()), nullptr, false);
    if (parsed.is_object()) {
        *values_ = std::move(parsed);
        return;
    }
    Diagnostics::log(QStringLiteral("%1 is not a JSON object; using the default settings").arg(file));
    file_.keepAsideBeforeNextWrite();
}

Preferences::~Preferences() { flush(); }

const nlohmann::json* Preferences::find(std::string_view key) const {
    if (const nlohmann::json* managed = layers_.managed.find(key)) return managed;
    const auto it = values_->find(key);
    if (it != values_->end()) return &*it;
    return layers_.recommended.find(key);
}

bool Preferences::contains(std::string_view key) const { return find(key) != nullptr; }

std::array<const nlohmann::json*, 3> Preferences::candidates(std::string_view key) const {
    const auto own = values_->find(key);
    return {layers_.managed.find(key), own == values_->end() ? nullptr : &*own, layers_.recommended.find(key)};
}

namespace {

// A managed value decides, even a null (a setting that may be absent, locked
// absent). Otherwise the first layer whose value reads as the kind: a user's
// value of the wrong kind leaves the recommended one in force rather than the
// built-in default.
template <typename T>
std::optional<T> firstOf(const std::array<const nlohmann::json*, 3>& values,
                         std::optional<T> (*kind)(const nlohmann::json&)) {
    if (values[0]) return kind(*values[0]);
    for (const nlohmann::json* value : values)
        if (value)
            if (std::optional<T> read = kind(*value)) return read;
    return std::nullopt;
}

}  // namespace

std::optional<double> Preferences::number(std::string_view key) const {
    return firstOf(candidates(key), JsonValueKinds::number);
}

std::optional<int> Preferences::integer(std::string_view key) const {
    return firstOf(candidates(key), JsonValueKinds::integer);
}

std::optional<bool> Preferences::flag(std::string_view key) const {
    return firstOf(candidates(key), JsonValueKinds::flag);
}

std::optional<std::string> Preferences::text(std::string_view key) const {
    return firstOf(candidates(key), JsonValueKinds::text);
}

std::optional<nlohmann::json> Preferences::value(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value) return std::nullopt;
    return *value;
}

void Preferences::setNumber(std::string_view key, double value) {
    if (!std::isfinite(value)) return remove(key);
    setValue(key, value);
}

void Preferences::setInteger(std::string_view key, int value) { setValue(key, value); }

void Preferences::setFlag(std::string_view key, bool value) { setValue(key, value); }

void Preferences::setText(std::string_view key, std::string_view value) { setValue(key, std::string(value)); }

void Preferences::setValue(std::string_view key, nlohmann::json value) {
    if (isManaged(key)) return;
    (*values_)[std::string(key)] = std::move(value);
    save();
}

void Preferences::remove(std::string_view key) {
    if (isManaged(key)) return;
    const auto it = values_->find(key);
    if (it != values_->end()) values_->erase(it);
    save();
}

void Preferences::save() {
    unsaved_ = true;
    // Not restarted by later changes: a long drag is still written every saveDelay.
    if (saveTimer_ && QCoreApplication::instance()) {
        if (!saveTimer_->isActive()) saveTimer_->start(saveDelay);
        return;
    }
    flush();
}

void Preferences::flush() {
    if (saveTimer_) saveTimer_->stop();
    if (!unsaved_) return;
    // Text that is not valid UTF-8 is written with U+FFFD rather than failing the whole file.
    const std::string text = values_->dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const bool wasFailing = file_.isFailing();
    unsaved_ = !file_.write(QByteArray::fromStdString(text));
    if (!unsaved_) return;
    if (!wasFailing && writeFailureHandler_) writeFailureHandler_(file_.lastError());
    // Tried again until the disk has room or the folder is writable again.
    if (saveTimer_ && QCoreApplication::instance()) saveTimer_->start(retryDelay);
}

}  // namespace hushnow
