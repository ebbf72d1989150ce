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

// The message is written as it is; one with a line break spans two lines.
void log(std::string_view utf8Message);  // text that is not UTF-8 is not written
void log(const QString& message);
void log(const char* utf8Message);

// The stamp the log writes, e.g. "2026-12-13T18:01:34Z".
QString timestamp();

}  // namespace Diagnostics
}  // namespace hushnow
