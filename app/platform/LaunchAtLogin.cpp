/*
 * Manages a desktop autostart entry that starts the running program at login. status() reads the
 * entry's [Desktop Entry] keys and checks that the program its Exec line names can still be run;
 * set() consults status() and then writes the entry or deletes it. execValue() and programOf()
 * work as a pair: one quotes and escapes a program path for the Exec key, the other recovers the
 * path from such a value.
 */
#include "app/platform/LaunchAtLogin.h"

#include "app/platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <utility>

namespace hushnow {
namespace {

QString runningProgram() {
    // Without an application object the path comes from the kernel's link to the running
    // executable.
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

// Characters that make an Exec argument need quotes, and those that must be
// escaped inside the quotes.
bool needsQuotes(QChar c) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}
// These four keep a special meaning inside double quotes, so a backslash goes before each.
bool escapedInQuotes(QChar c) { return c == u'"' || c == u'`' || c == u'$' || c == u'\\'; }

// The value-level escapes every string in a desktop entry may carry.
QString escapeString(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Only backslashes need escaping at this level; the quote-level escapes are added by
        // execValue() before this runs.
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else
            out += c;
    }
    return out;
}

QString unescapeString(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[++i];
        if (next == u's')
            out += u' ';
        else if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'r')
            out += u'\r';
        else
            out += next;  // "\\" and anything unknown
    }
    return out;
}

bool hasControlCharacter(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

// The keys of the [Desktop Entry] group; the first of a repeated key wins.
struct EntryKeys {
    std::optional<QString> exec;
    bool hidden = false;
    bool switchedOff = false;
};

std::optional<EntryKeys> readEntry(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    QTextStream in(&file);
    EntryKeys keys;
    bool inMainGroup = false;
    bool sawExec = false, sawHidden = false, sawSwitch = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Blank lines and comments are skipped; a group header switches whether the keys after it
        // count, so keys from any other group are ignored.
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QStringLiteral("Exec") && !sawExec) {
            keys.exec = value;
            sawExec = true;
        } else if (key == QStringLiteral("Hidden") && !sawHidden) {
            keys.hidden = value == QStringLiteral("true");
            sawHidden = true;
        } else if (key == QStringLiteral("X-GNOME-Autostart-enabled") && !sawSwitch) {
            keys.switchedOff = value == QStringLiteral("false");
            sawSwitch = true;
        }
    }
    // A read error part way makes the whole entry unknown rather than judged on a partial picture.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return keys;
}

bool isRunnable(const QString& program) {
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    // A bare name counts as runnable when it is found on PATH.
    return !QStandardPaths::findExecutable(program).isEmpty();
}

}  // namespace

LaunchAtLogin::LaunchAtLogin() : LaunchAtLogin(runningProgram(), AppPaths::autostartFile()) {}

LaunchAtLogin::LaunchAtLogin(QString program, QString entryFile)
    : program_(std::move(program)), entryFile_(std::move(entryFile)) {}

LoginItemStatus LaunchAtLogin::status() const {
    // The order of checks decides the answer: no file or a Hidden or switched-off entry means not
    // registered; an unreadable file, a missing Exec or one that cannot be parsed means unknown;
    // otherwise the named program decides between enabled and notFound.
    if (!QFileInfo::exists(entryFile_)) return LoginItemStatus::notRegistered;
    const auto keys = readEntry(entryFile_);
    if (!keys) return LoginItemStatus::unknown;
    if (keys->hidden || keys->switchedOff) return LoginItemStatus::notRegistered;
    if (!keys->exec) return LoginItemStatus::unknown;
    const auto program = programOf(*keys->exec);
    if (!program) return LoginItemStatus::unknown;
    return isRunnable(*program) ? LoginItemStatus::enabled : LoginItemStatus::notFound;
}

std::optional<LoginItemError> LaunchAtLogin::set(bool enabled) const {
    const LoginItemStatus current = status();
    if (enabled) {
        // Any state but enabled, including a hidden, switched-off or stale entry, is replaced by a
        // fresh one.
        if (current == LoginItemStatus::enabled) return std::nullopt;
        return writeEntry();
    }
    // Only an enabled entry is deleted; an entry that is hidden, switched off or names a missing
    // program is left in place.
    if (current != LoginItemStatus::enabled) return std::nullopt;
    QFile file(entryFile_);
    if (!file.remove())
        return LoginItemError{QStringLiteral("The login entry %1 could not be removed: %2")
                                  .arg(QDir::toNativeSeparators(entryFile_), file.errorString())};
    return std::nullopt;
}

std::optional<LoginItemError> LaunchAtLogin::writeEntry() const {
    if (program_.isEmpty() || !isRunnable(program_))
        return LoginItemError{QStringLiteral("HushNow's program %1 cannot be found.").arg(program_)};
    // An Exec or TryExec value has to stay on one line, so a path with a line break or other
    // control character cannot go in.
    if (hasControlCharacter(program_))
        return LoginItemError{
            QStringLiteral("HushNow's program %1 has a name a login entry cannot hold.").arg(program_)};

    const QString folder = QFileInfo(entryFile_).absolutePath();
    if (!QDir().mkpath(folder))
        return LoginItemError{QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(folder))};

    // QSaveFile writes to a temporary file and replaces the entry only on commit(), so a failed
    // write leaves any old entry whole.
    QSaveFile file(entryFile_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return LoginItemError{QStringLiteral("The login entry %1 could not be written: %2")
                                  .arg(QDir::toNativeSeparators(entryFile_), file.errorString())};
    QTextStream out(&file);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=HushNow\n"
        << "Comment=Shows a sign when the room gets too loud\n"
        << "Exec=" << execValue(program_)
        << '\n'
        // The session skips the entry once the program is gone.
        << "TryExec=" << escapeString(program_) << '\n'
        << "Icon=hushnow\n"
        << "Terminal=false\n"
        << "X-GNOME-Autostart-enabled=true\n";
    out.flush();
    if (!file.commit())
        return LoginItemError{QStringLiteral("The login entry %1 could not be written: %2")
                                  .arg(QDir::toNativeSeparators(entryFile_), file.errorString())};
    return std::nullopt;
}

// Example: /opt/My App/hush holds a space, so it is wrapped in double quotes; /a$b becomes "/a\$b"
// at the quote level, and escapeString() then doubles that backslash. A '%' is always doubled,
// quoted or not, so it is not read as a field code.
QString LaunchAtLogin::execValue(const QString& program) {
    bool quote = false;
    for (const QChar c : program) quote = quote || needsQuotes(c);
    QString argument;
    if (quote) argument += u'"';
    for (const QChar c : program) {
        if (c == u'%') {
            argument += QStringLiteral("%%");
            continue;
        }
        if (quote && escapedInQuotes(c)) argument += u'\\';
        argument += c;
    }
    if (quote) argument += u'"';
    return escapeString(argument);
}

std::optional<QString> LaunchAtLogin::programOf(const QString& execValue) {
    // The string-level escapes are undone first: the stored "/a\\$b" turns into "/a\$b", which the
    // quoted branch below reads as /a$b.
    const QString command = unescapeString(execValue).trimmed();
    if (command.isEmpty()) return std::nullopt;
    QString program;
    qsizetype i = 0;
    if (command[0] == u'"') {
        bool closed = false;
        for (i = 1; i < command.size(); ++i) {
            const QChar c = command[i];
            if (c == u'"') {
                closed = true;
                break;
            }
            if (c == u'\\' && i + 1 < command.size() && escapedInQuotes(command[i + 1])) {
                program += command[++i];
                continue;
            }
            if (c == u'%' && i + 1 < command.size() && command[i + 1] == u'%') ++i;
            program += c;
        }
        // A quote that never closes leaves the command unparseable, so status() reports unknown.
        if (!closed) return std::nullopt;
    } else {
        // Unquoted, the program ends at the first whitespace; the arguments after it are not
        // needed.
        for (; i < command.size() && !command[i].isSpace(); ++i) {
            const QChar c = command[i];
            if (c == u'%' && i + 1 < command.size() && command[i + 1] == u'%') ++i;
            program += c;
        }
    }
    if (program.isEmpty()) return std::nullopt;
    return program;
}

}  // namespace hushnow
