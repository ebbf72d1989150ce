#pragma once

#include "app/history/Lesson.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace hushnow {

class LessonChart;
class LessonStore;
class Settings;

// The History tab: the lessons HushNow listened to, newest first; the chart
// and figures of the one picked; each week summed up; deleting one lesson or
// all of them after a confirmation; how long lessons are kept; and the list
// or a lesson exported as CSV.
class HistoryView : public QWidget {
    Q_OBJECT
public:
    // Asks a yes-or-no question before something is deleted.
    using Confirm = std::function<bool(const QString& title, const QString& text)>;
    // Asks where to save a file; empty when the user cancelled.
    using ChooseFile = std::function<QString(const QString& suggestedName)>;
    // Tells the user something went wrong.
    using Report = std::function<void(const QString& title, const QString& text)>;

    HistoryView(LessonStore& store, Settings& settings, QWidget* parent = nullptr);

    // Dialogs by default; tests answer them.
    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }
    void setChooseFile(ChooseFile chooseFile) { chooseFile_ = std::move(chooseFile); }
    void setReport(Report report) { report_ = std::move(report); }

    // Reads the lessons again, keeping the selection where it can.
    void reload();
    void selectLesson(std::int64_t id);
    std::optional<std::int64_t> selectedLessonId() const;

    // The actions of the buttons.
    void deleteSelected();
    void deleteAll();
    bool exportList();
    bool exportSelected();

    QTreeWidget* lessonList() const { return list_; }
    QTreeWidget* weekList() const { return weeks_; }
    LessonChart* chart() const { return chart_; }
    QComboBox* retention() const { return retention_; }
    // What the tab says about keeping lessons: how, or why it cannot.
    QLabel* notice() const { return notice_; }
    // The picked lesson's figures as the text under its title says them.
    QString figuresText() const;

    // "1:05:12", "12:05", "0:42".
    static QString duration(double seconds);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isOnScreen() const;
    // One lesson's row and, if it is shown, its chart, after a write to it.
    void updateLesson(std::int64_t id);
    void fillLessonRow(QTreeWidgetItem* item, const Lesson& lesson);
    void fillWeeks();
    void showSelected();
    void showDetail(std::optional<LessonDetail> detail);
    void showProblem();
    void fillRetention();
    void chooseRetention(std::optional<int> days);
    bool saveAs(const QString& suggestedName, const QByteArray& bytes);

    LessonStore& store_;
    Settings& settings_;
    Confirm confirm_;
    ChooseFile chooseFile_;
    Report report_;
    std::vector<Lesson> lessons_;
    bool stale_ = true;  // lessons changed while the tab was hidden
    QPointer<QWidget> watchedWindow_;

    QTreeWidget* list_;
    QLabel* notice_;
    QLabel* title_;
    QLabel* figures_;
    LessonChart* chart_;
    QTreeWidget* weeks_;
    QComboBox* retention_;
    QPushButton* exportLesson_;
    QPushButton* deleteLesson_;
    QPushButton* exportList_;
    QPushButton* deleteAll_;
};

}  // namespace hushnow
