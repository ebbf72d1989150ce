#pragma once

#include "doubles/ScopedXdgHome.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace hushnow {

// Points XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_STATE_HOME at folders inside a
// fresh temporary folder for one test, and puts the old values back after it.
class TemporaryXdgHome : public ::testing::Test {
public:
    static QByteArray readFile(const QString& path);                      // empty when missing
    static void writeFile(const QString& path, const QByteArray& bytes);  // makes the folder

protected:
    void SetUp() override;
    void TearDown() override;

    QString root() const { return home_.path(); }
    QString filePath(const QString& name) const { return home_.filePath(name); }
    QString configHome() const { return root() + QStringLiteral("/config"); }
    QString dataHome() const { return root() + QStringLiteral("/data"); }
    QString stateHome() const { return root() + QStringLiteral("/state"); }

private:
    QTemporaryDir home_;
    std::optional<test::ScopedXdgHome> folders_;
};

}  // namespace hushnow
