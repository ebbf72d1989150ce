#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <string>

namespace hushnow::fuzz {

// A Qt application, the XDG folders in a temporary folder (the settings and
// the log go there, never into the user's), and the input written to a file.
class FuzzFile {
public:
    FuzzFile() {
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
        static QTemporaryDir home;
        static const bool pointed = [] {
            for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
                qputenv(v, home.path().toUtf8());
            return true;
        }();
        (void)pointed;
        folder_ = home.path().toStdString();
    }

    std::string write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
        const std::string path = folder_ + "/" + name;
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            if (size) std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
        return path;
    }

    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

}  // namespace hushnow::fuzz
