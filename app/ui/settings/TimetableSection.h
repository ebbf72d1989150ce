#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QTreeWidget;

namespace hushnow {

class Settings;
class TextLabel;

// The Settings tab's timetable: the week's periods HushNow listens in, one
// to add at a time, the one picked to remove, and "Import…" of an iCalendar
// file (filtered on its events' titles), which replaces them all or, when
// the file cannot be used, says why and changes nothing.
class TimetableSection : public QWidget {
    Q_OBJECT
public:
    explicit TimetableSection(Settings& settings, QWidget* parent = nullptr);

    // What "Import…" asks for the file with; a file dialog by default.
    void setFileChooser(std::function<QString()> chooser) { chooseFile_ = std::move(chooser); }
    // Imports `path` as "Import…" does with the file chosen.
    void importFile(const QString& path);

    QTreeWidget* list() const { return list_; }
    QComboBox* day() const { return day_; }
    QTimeEdit* start() const { return start_; }
    QTimeEdit* end() const { return end_; }
    QLineEdit* name() const { return name_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* importButton() const { return import_; }
    QLineEdit* filter() const { return filter_; }
    // What the last import or addition said.
    QString message() const;

private:
    void refresh();
    void add();
    void removePicked();
    void say(const QString& text, bool problem);

    Settings& settings_;
    QTreeWidget* list_;
    QComboBox* day_;
    QTimeEdit* start_;
    QTimeEdit* end_;
    QLineEdit* name_;
    QPushButton* add_;
    QPushButton* remove_;
    QLineEdit* filter_;
    QPushButton* import_;
    TextLabel* message_;
    std::function<QString()> chooseFile_;
};

}  // namespace hushnow
