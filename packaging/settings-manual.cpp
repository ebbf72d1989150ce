// Writes the hushnow-settings(5) page from the settings table, at build time.
#include "app/settings/SettingsManual.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: settings-manual VERSION OUTPUT\n");
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << hushnow::SettingsManual::page(argv[1]);
    out.close();
    return out ? 0 : 1;
}
