#pragma once

#include "app/platform/AppPaths.h"
#include "app/settings/Settings.h"
#include "tests/support/TemporaryXdgHome.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace hushnow {

// A fresh settings store per test over settings.json in a temporary XDG home.
class SettingsFixture : public TemporaryXdgHome {
protected:
    QString settingsFile() const { return AppPaths::settingsFile(); }

    std::unique_ptr<Settings> makeSettings() const { return std::make_unique<Settings>(settingsFile()); }

    void writeSettingsFile(const std::string& text) const {
        writeFile(settingsFile(), QByteArray::fromStdString(text));
    }

    // The file as JSON; a discarded value when it is missing or not JSON.
    nlohmann::json storedJson() const {
        return nlohmann::json::parse(readFile(settingsFile()).toStdString(), nullptr, false);
    }
};

}  // namespace hushnow
