#pragma once

#include <QString>

#include <string_view>

namespace hushnow {

// The support log, $XDG_STATE_HOME/HushNow/HushNow.log: one line per
// noteworthy event, "<UTC stamp>  <message>\n". It only grows.
//
// Safe to call from any thread except an audio thread (it opens, appends to
// and closes the file each time). It takes no lock: every line goes out in a
// single append, so lines written at the same time never interleave. It never
// fails towards the caller; a log that cannot be written leaves no trace.
namespace Diagnostics {

// A line break inside the message is written as the two characters \n (or
// \r), so every call stays one line and no message can forge another entry.
void log(std::string_view utf8Message);  // invalid UTF-8 becomes U+FFFD
void log(const QString& message);
void log(const char* utf8Message);

// The stamp the log writes, e.g. "2026-12-13T18:01:34Z".
QString timestamp();

}  // namespace Diagnostics
}  // namespace hushnow
