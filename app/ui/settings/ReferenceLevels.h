#pragma once

#include <QWidget>

namespace hushnow {

// Typical sound levels in dB SPL, for reading a calibrated figure.
class ReferenceLevels : public QWidget {
    Q_OBJECT
public:
    struct Row {
        const char* level;
        const char* description;
    };
    static const Row rows[6];

    explicit ReferenceLevels(QWidget* parent = nullptr);
};

}  // namespace hushnow
