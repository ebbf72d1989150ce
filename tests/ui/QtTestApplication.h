#pragma once

#include "app/settings/Settings.h"

#include <QTemporaryDir>

#include <memory>

namespace hushnow::test {

// A settings store over a fresh preferences file in its own temporary folder.
struct ScratchSettings {
    QTemporaryDir folder;
    std::unique_ptr<Settings> settings;

    ScratchSettings();
};

}  // namespace hushnow::test
