// Starting at login through the XDG autostart entry, in a temporary
// configuration folder.

#include "app/platform/LaunchAtLogin.h"
#include "tests/support/TemporaryXdgHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <unistd.h>

namespace hushnow {
namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file.
QString readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(file.readAll());
}

void writeText(const QString& path, const QString& text) {
    // Creates any missing parent folders first; the ASSERT only returns from this helper, not from
    // the test.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    file.write(text.toUtf8());
}

class LaunchAtLoginTest : public TemporaryXdgHome {
protected:
    // Every path in these tests lies inside the temporary home that TemporaryXdgHome provides.
    QString path(const QString& name) const { return filePath(name); }

    // An executable file standing in for the installed program.
    QString makeProgram(const QString& name) {
        const QString file = path(name);
        writeFile(file, QByteArrayLiteral("#!/bin/sh\n"));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return file;
    }

    // The entry's place under the temporary home's config/autostart folder.
    QString entry() const { return path(QStringLiteral("config/autostart/hushnow.desktop")); }
};

TEST_F(LaunchAtLoginTest, DefaultsToTheUsersAutostartFolderAndTheRunningProgram) {
    // Built with no arguments, LaunchAtLogin uses the temporary home's autostart folder and the
    // path of the running test binary.
    const LaunchAtLogin login;
    EXPECT_EQ(login.entryFile(), entry());
    EXPECT_EQ(login.program(), QCoreApplication::applicationFilePath());
}

TEST_F(LaunchAtLoginTest, TurningOnWritesTheEntryAndTurningOffRemovesIt) {
    const LaunchAtLogin login(makeProgram(QStringLiteral("hushnow")), entry());
    EXPECT_EQ(login.status(), LoginItemStatus::notRegistered);

    // set returns an empty optional on success and an error value on failure.
    EXPECT_FALSE(login.set(true).has_value());
    EXPECT_EQ(login.status(), LoginItemStatus::enabled);
    const QString text = readAll(entry());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=") + login.program() + QStringLiteral("\n")));

    EXPECT_FALSE(login.set(false).has_value());
    EXPECT_FALSE(QFileInfo::exists(entry()));
    EXPECT_EQ(login.status(), LoginItemStatus::notRegistered);
    // Turning off an entry that no longer exists is still a success.
    EXPECT_FALSE(login.set(false).has_value());  // already off
}

TEST_F(LaunchAtLoginTest, TurningOnWhenAlreadyEnabledLeavesTheEntryAlone) {
    const LaunchAtLogin login(makeProgram(QStringLiteral("hushnow")), entry());
    ASSERT_FALSE(login.set(true).has_value());
    const QString edited = readAll(entry()) + QStringLiteral("# the user's note\n");
    // The entry is changed after it was written, to see whether the next set(true) rewrites it.
    writeText(entry(), edited);
    EXPECT_FALSE(login.set(true).has_value());
    // The second set(true) finds the entry enabled and leaves the user's line in place.
    EXPECT_EQ(readAll(entry()), edited);
}

TEST_F(LaunchAtLoginTest, StatusOfEntriesTheUserOrTheDesktopChanged) {
    const QString program = makeProgram(QStringLiteral("hushnow"));
    struct Case {
        const char* name;
        QString text;
        LoginItemStatus expected;
    };
    // Hidden=true or X-GNOME-Autostart-enabled=false read as notRegistered; an Exec path that is
    // missing, or is the non-executable entry file itself, reads as notFound; a bare command found
    // on the search path reads as enabled; an Exec outside [Desktop Entry] or an unterminated
    // quote reads as unknown.
    const Case cases[] = {
        {"switched off by the desktop", QStringLiteral("[Desktop Entry]\nExec=%1\nHidden=true\n").arg(program),
         LoginItemStatus::notRegistered},
        {"switched off by GNOME",
         QStringLiteral("[Desktop Entry]\nExec=%1\nX-GNOME-Autostart-enabled=false\n").arg(program),
         LoginItemStatus::notRegistered},
        {"program gone", QStringLiteral("[Desktop Entry]\nExec=%1\n").arg(path(QStringLiteral("gone/hushnow"))),
         LoginItemStatus::notFound},
        {"program not executable", QStringLiteral("[Desktop Entry]\nExec=%1\n").arg(entry()),
         LoginItemStatus::notFound},
        {"program found on the search path", QStringLiteral("[Desktop Entry]\nExec=sh -c true\n"),
         LoginItemStatus::enabled},
        {"Exec in another group only",
         QStringLiteral("[Desktop Entry]\nType=Application\n[Desktop Action x]\nExec=%1\n").arg(program),
         LoginItemStatus::unknown},
        {"unterminated quote", QStringLiteral("[Desktop Entry]\nExec=\"%1\n").arg(program), LoginItemStatus::unknown},
    };
    const LaunchAtLogin login(program, entry());
    for (const Case& c : cases) {
        // Names the failing case, since all cases share one entry file and one loop.
        SCOPED_TRACE(c.name);
        writeText(entry(), c.text);
        EXPECT_EQ(login.status(), c.expected);
    }
}

TEST_F(LaunchAtLoginTest, AnEntryWhoseProgramIsGoneIsRewrittenWhenTurnedOnAndKeptWhenTurnedOff) {
    const LaunchAtLogin login(makeProgram(QStringLiteral("hushnow")), entry());
    const QString stale = QStringLiteral("[Desktop Entry]\nExec=/nonexistent/hushnow\n");
    writeText(entry(), stale);
    // The entry names a program that does not exist, so it counts as notFound.
    ASSERT_EQ(login.status(), LoginItemStatus::notFound);

    // Off only undoes an enabled entry; a stale one starts nothing anyway.
    EXPECT_FALSE(login.set(false).has_value());
    // set(false) succeeds but leaves the notFound entry byte for byte as it was.
    EXPECT_EQ(readAll(entry()), stale);

    // set(true) replaces the stale entry with one for the existing program.
    EXPECT_FALSE(login.set(true).has_value());
    EXPECT_EQ(login.status(), LoginItemStatus::enabled);
}

TEST_F(LaunchAtLoginTest, ProgramPathsWithSpecialCharactersSurviveTheEntry) {
    // Quotes, backslashes, $, backticks, % and shell punctuation must survive being written into
    // Exec and read back.
    const QString names[] = {
        QStringLiteral("plain"),
        QStringLiteral("with space"),
        QStringLiteral("quote\" and back\\slash"),
        QStringLiteral("dollar $HOME `tick` 100% done"),
        QStringLiteral("semi;colon & (paren) 'single'"),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString program = makeProgram(name);
        // execValue and programOf must give back the exact path for every name.
        EXPECT_EQ(LaunchAtLogin::programOf(LaunchAtLogin::execValue(program)), program);

        const LaunchAtLogin login(program, entry());
        ASSERT_FALSE(login.set(true).has_value());
        EXPECT_EQ(login.status(), LoginItemStatus::enabled);
        ASSERT_FALSE(login.set(false).has_value());
    }
}

TEST_F(LaunchAtLoginTest, FailuresComeBackAsErrorsAndChangeNothing) {
    {
        SCOPED_TRACE("no such program");
        // set(true) with a program that does not exist returns an error with a message and writes
        // no entry.
        const LaunchAtLogin login(path(QStringLiteral("missing")), entry());
        const auto error = login.set(true);
        ASSERT_TRUE(error.has_value());
        EXPECT_FALSE(error->message.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(entry()));
    }
    {
        SCOPED_TRACE("a file where the autostart folder should be");
        // A plain file sits where the entry's parent folder must go, so the folder cannot be
        // created.
        writeText(path(QStringLiteral("blocked")), QStringLiteral("not a folder"));
        const QString blockedEntry = path(QStringLiteral("blocked/autostart/hushnow.desktop"));
        const LaunchAtLogin login(makeProgram(QStringLiteral("hushnow")), blockedEntry);
        const auto error = login.set(true);
        ASSERT_TRUE(error.has_value());
        EXPECT_FALSE(error->message.isEmpty());
        EXPECT_EQ(login.status(), LoginItemStatus::notRegistered);
    }
    // The unreadable case is skipped when running as root, as the comment notes.
    if (geteuid() != 0) {  // root reads and writes everything
        SCOPED_TRACE("an entry that cannot be read");
        const LaunchAtLogin login(makeProgram(QStringLiteral("hushnow")), entry());
        ASSERT_FALSE(login.set(true).has_value());
        // With no permissions at all, the entry exists but cannot be read, and status() reports
        // unknown.
        QFile::setPermissions(entry(), QFileDevice::Permissions());
        EXPECT_EQ(login.status(), LoginItemStatus::unknown);
        // Read and write for the owner are given back once the check is done.
        QFile::setPermissions(entry(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

}  // namespace
}  // namespace hushnow
