#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace hushnow {

// The help text of whatever the pointer is over: a title and a detail, both
// absent when nothing is hovered. The view that shows the help line owns it.
class InfoHint : public QObject {
    Q_OBJECT
public:
    explicit InfoHint(QObject* parent = nullptr);

    const std::optional<QString>& title() const { return title_; }
    const std::optional<QString>& detail() const { return detail_; }

    void setTitle(std::optional<QString> title);
    void setDetail(std::optional<QString> detail);
    // Both at once, announced once.
    void set(std::optional<QString> title, std::optional<QString> detail);
    void clear() { set(std::nullopt, std::nullopt); }

signals:
    void titleChanged();
    void detailChanged();
    void changed();

private:
    std::optional<QString> title_;
    std::optional<QString> detail_;
};

}  // namespace hushnow
