#pragma once

namespace hushnow {

// How the application presents itself. An accessory lives in the tray alone:
// no window, no taskbar entry, no menu bar. A regular application has its
// main window open, in the taskbar, with its menu bar.
enum class ActivationPolicy { regular, accessory };

}  // namespace hushnow
