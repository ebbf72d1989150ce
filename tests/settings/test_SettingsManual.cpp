/*
 * Checks that the generated settings manual page documents every catalog key and is valid groff.
 * entryOf finds a key's entry inside the page's KEYS section by its escaped name. The first test
 * then looks in each entry for the kind name, every choice and the default. It also expects a
 * Range line exactly when the setting has bounds. The second test writes the page to a temporary
 * file and runs groff over it with all warnings on, skipping the test when groff is absent.
 */
#include "app/settings/SettingsCatalog.h"
#include "app/settings/SettingsManual.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace hushnow {
namespace {

// The text of a key's entry: from its .B line to the next entry.
std::string entryOf(const std::string& page, std::string_view key) {
    // The page writes each hyphen as \-, so the key is escaped the same way before searching;
    // "a-b" is looked for as "a\-b".
    std::string escaped;
    for (char c : key) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    // Its entry in the list of keys; the introduction may name a key too.
    const auto start = page.find(".B " + escaped + "\n", page.find(".SH KEYS"));
    // A key without an entry yields an empty string, which the first test treats as a failure.
    if (start == std::string::npos) return {};
    // An entry runs up to the next .TP; the last entry runs to the end of the page.
    const auto end = page.find(".TP\n", start);
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(SettingsManual, EveryStoredSettingIsDocumentedWithItsKindDefaultAndRange) {
    const std::string page = SettingsManual::page("1.2.3");
    for (const SettingDescription& s : SettingsCatalog::all()) {
        SCOPED_TRACE(std::string(s.key));
        EXPECT_FALSE(SettingsManual::meaningOf(s.key).empty()) << "no meaning written for this key";
        const std::string entry = entryOf(page, s.key);
        ASSERT_FALSE(entry.empty());
        std::string kind(SettingsCatalog::kindName(s.kind));
        EXPECT_NE(entry.find("Kind: " + kind), std::string::npos) << entry;
        for (const std::string& choice : s.choices) EXPECT_NE(entry.find(choice), std::string::npos) << entry;
        // A default starting with '-' appears escaped as \- in the page and would not match this
        // plain text; the spot check on thresholdDb covers that form.
        if (!s.fallback.empty() && s.fallback.front() != '-') {
            EXPECT_NE(entry.find("Default: " + s.fallback + "."), std::string::npos) << entry;
        }
        EXPECT_EQ(entry.find("Range:") != std::string::npos, s.bounds.has_value()) << entry;
    }
    // Spot checks against the table as a reader sees them.
    EXPECT_NE(entryOf(page, "detector.thresholdDb").find("Default: \\-28.\n.br\nRange: \\-100 to 0."),
              std::string::npos);
    EXPECT_NE(entryOf(page, "overlay.opacity").find("Default: 0.82.\n.br\nRange: 0.2 to 1."), std::string::npos);
    // The version given to page() is printed in the page.
    EXPECT_NE(page.find("HushNow 1.2.3"), std::string::npos);
}

TEST(SettingsManual, GroffFormatsThePageWithoutAWarning) {
    const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
    if (groff.isEmpty()) GTEST_SKIP() << "groff is not installed (scripts/install-deps installs groff-base)";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hushnow-settings.5"));
    std::ofstream(file.toStdString()) << SettingsManual::page("1.2.3");
    QProcess process;
    process.start(
        groff, {QStringLiteral("-man"), QStringLiteral("-ww"), QStringLiteral("-z"), QStringLiteral("-Tutf8"), file});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    // -ww turns on every warning and -z discards the formatted output, so anything on stderr is a
    // diagnostic and fails the test.
    EXPECT_EQ(process.readAllStandardError().toStdString(), "");
}

}  // namespace
}  // namespace hushnow
