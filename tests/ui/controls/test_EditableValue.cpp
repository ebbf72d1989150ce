/*
 * Tests EditableValue, a formatted readout that becomes a text field on double-click. A commit
 * comes from commit(), Return or loss of focus; it parses the text, clamps it into range and emits
 * valueEdited once. Escape, unparsable text and programmatic setValue change nothing and emit
 * nothing. A QDialog around the field does not see Return or Escape while the field is editing.
 */
#include "app/ui/controls/EditableValue.h"

#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <limits>

namespace hushnow {
namespace {

QString dbfs(double v) { return QString::asprintf("%.1f dBFS", v); }

// A field of -80 ... 0 dBFS shown in a window, as a view would hold it.
struct FieldFixture : ::testing::Test {
    QWidget window;
    // The field starts at −28 on −80…0 and belongs to the window. It is declared before the spy,
    // which is built from it, because members are initialised in declaration order.
    EditableValue* field = new EditableValue(-28, -80, 0, dbfs, &window);
    QSignalSpy edited{field, &EditableValue::valueEdited};

    void SetUp() override {
        field->setGeometry(0, 0, 90, 20);
        window.resize(120, 40);
        window.show();
        // The window must be active for the focus-based tests, such as the focus-loss commit, to
        // see real focus changes.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void typeAndCommit(const QString& text) {
        field->beginEditing();
        field->setText(text);
        field->commit();
    }
};

TEST_F(FieldFixture, ShowsTheFormattedValueUntilDoubleClicked) {
    EXPECT_EQ(field->displayText(), "-28.0 dBFS");
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(field->field()->isVisible());

    // Only the padded readout at the right is the hit area.
    QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(2, 10));
    EXPECT_FALSE(field->isEditing());
    QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(80, 10));
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(field->field()->isVisible());
    // While editing, the text is the bare number without the unit or formatting.
    EXPECT_EQ(field->text(), "-28");
}

TEST_F(FieldFixture, CommitClampsIntoTheRangeAndReportsIt) {
    struct Case {
        QString typed;
        double stored;
    };
    // A trailing unit is accepted ("-45 dBFS"), infinities clamp to the bounds, and every commit
    // emits exactly once, even when the typed value was clamped.
    for (const Case& c : {Case{"5000", 0}, Case{"-45 dBFS", -45}, Case{"-200", -80}, Case{"inf", 0}, Case{"-inf", -80},
                          Case{"-12.25", -12.25}}) {
        edited.clear();
        typeAndCommit(c.typed);
        EXPECT_FALSE(field->isEditing()) << c.typed.toStdString();
        EXPECT_DOUBLE_EQ(field->value(), c.stored) << c.typed.toStdString();
        ASSERT_EQ(edited.count(), 1) << c.typed.toStdString();
        EXPECT_DOUBLE_EQ(edited.at(0).at(0).toDouble(), c.stored);
    }
}

TEST_F(FieldFixture, TextThatDoesNotParseLeavesTheValueAndClosesTheField) {
    // The field closes either way, but the value and the signal count are untouched.
    typeAndCommit("loud");
    EXPECT_FALSE(field->isEditing());
    EXPECT_DOUBLE_EQ(field->value(), -28);
    EXPECT_EQ(edited.count(), 0);
}

TEST_F(FieldFixture, ReturnCommitsAndEscapeLeavesTheValueAlone) {
    field->beginEditing();
    field->setText("-40");
    QTest::keyClick(field->field(), Qt::Key_Escape);
    EXPECT_FALSE(field->isEditing());
    EXPECT_DOUBLE_EQ(field->value(), -28);
    EXPECT_EQ(edited.count(), 0);

    field->beginEditing();
    field->setText("-40");
    QTest::keyClick(field->field(), Qt::Key_Return);
    EXPECT_FALSE(field->isEditing());
    EXPECT_DOUBLE_EQ(field->value(), -40);
    EXPECT_EQ(edited.count(), 1);
}

TEST_F(FieldFixture, LosingFocusCommitsOnce) {
    auto* other = new QLineEdit(&window);
    other->setGeometry(0, 22, 60, 18);
    other->show();
    field->beginEditing();
    ASSERT_TRUE(field->field()->hasFocus());
    field->setText("-33");
    // Focus leaves the inner line edit; the field commits once, not once for the focus-out and
    // again on closing.
    other->setFocus();
    EXPECT_FALSE(field->isEditing());
    EXPECT_DOUBLE_EQ(field->value(), -33);
    EXPECT_EQ(edited.count(), 1);
}

TEST_F(FieldFixture, SettingTheValueFromOutsideIsNotReportedBack) {
    field->setValue(-10);
    EXPECT_EQ(field->displayText(), "-10.0 dBFS");
    EXPECT_EQ(edited.count(), 0);
}

// Return and Escape belong to the field while it edits: a sheet around it
// neither runs its default button nor closes.
TEST(EditableValueInDialog, KeysDoNotReachTheDialog) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* field = new EditableValue(4, 1, 20, [](double v) { return QString::asprintf("%.1f :1", v); });
    layout->addWidget(field);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QSignalSpy finished(&dialog, &QDialog::finished);

    field->beginEditing();
    field->setText("8");
    // A QDialog would accept on Return and reject on Escape; either would emit finished and hide
    // the dialog.
    QTest::keyClick(field->field(), Qt::Key_Return);
    field->beginEditing();
    // Escape straight after reopening leaves the committed 8 as it was.
    QTest::keyClick(field->field(), Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(field->value(), 8);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(finished.count(), 0);
}

TEST(EditableValueClamp, RaisesThenLowers) {
    EXPECT_DOUBLE_EQ(EditableValue::clamped(5000, -80, 0), 0);
    EXPECT_DOUBLE_EQ(EditableValue::clamped(-90, -80, 0), -80);
    // Infinity clamps to the upper bound, and 100 is raised to the lower bound 500.
    EXPECT_DOUBLE_EQ(EditableValue::clamped(std::numeric_limits<double>::infinity(), 500, 18000), 18000);
    EXPECT_DOUBLE_EQ(EditableValue::clamped(100, 500, 18000), 500);
    EXPECT_DOUBLE_EQ(EditableValue::clamped(1200, 500, 18000), 1200);
}

}  // namespace
}  // namespace hushnow
