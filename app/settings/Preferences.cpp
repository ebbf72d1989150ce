#include "app/settings/Preferences.h"

#include "app/platform/Diagnostics.h"
#include "app/settings/NonFiniteNumbers.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <limits>

namespace hushnow {
namespace {

// The number's value as a double, when it is a number and a double holds it exactly.
std::optional<double> exactDouble(const nlohmann::json& value) {
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d)) return d;
        return std::nullopt;
    }
    // 2^63 and 2^64 are exact doubles; a conversion back is only defined below them.
    constexpr double twoTo63 = 9223372036854775808.0;
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        const double d = static_cast<double>(u);
        if (d < 2 * twoTo63 && static_cast<std::uint64_t>(d) == u) return d;
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        const double d = static_cast<double>(i);
        if (d < twoTo63 && static_cast<std::int64_t>(d) == i) return d;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

Preferences::Preferences(const QString& file)
    : file_(file), values_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {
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
    const auto it = values_->find(key);
    return it == values_->end() ? nullptr : &*it;
}

bool Preferences::contains(std::string_view key) const { return find(key) != nullptr; }

std::optional<double> Preferences::number(std::string_view key) const {
    const nlohmann::json* value = find(key);
    return value ? exactDouble(*value) : std::nullopt;
}

std::optional<int> Preferences::integer(std::string_view key) const {
    const std::optional<double> d = number(key);
    if (!d || std::trunc(*d) != *d) return std::nullopt;
    if (*d < std::numeric_limits<int>::min() || *d > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*d);
}

std::optional<bool> Preferences::flag(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value) return std::nullopt;
    if (value->is_boolean()) return value->get<bool>();
    const std::optional<double> d = exactDouble(*value);
    if (d == 0.0) return false;
    if (d == 1.0) return true;
    return std::nullopt;
}

std::optional<std::string> Preferences::text(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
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
    (*values_)[std::string(key)] = std::move(value);
    save();
}

void Preferences::remove(std::string_view key) {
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
