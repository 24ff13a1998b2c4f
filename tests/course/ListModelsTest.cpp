// The patient list's grids as the open course hands them to the window: which row each shows as
// current, nothing listed while the list is still being read, and the state the course grid
// colours each course's assessment date by. On both engines.

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "../records/RecordsFixtures.h"
#include "CourseFixtures.h"
#include "course/OpenCourse.h"

namespace {

using course::OpenCourse;
using course_fixtures::demoTables;
using course_fixtures::visit;

class ListModelsTest : public testing_records::StoreTest {
 protected:
  // The texts of a grid's first column, in the order shown.
  static QStringList firstColumn(course::ListGrid& grid) {
    QAbstractItemModel& model = grid.model();
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) out << model.index(row, 0).data().toString();
    return out;
  }
  // Opens the patient's newest course, or a new one; `visits` then records treatments 1, 2 ...,
  // the last of them ending the course when `stop`.
  static void openCourse(OpenCourse& c, const QString& nhi, bool newCourse, int visits, bool stop) {
    c.setSearchText(course::SearchField::Nhi, nhi);
    c.setNewCourse(newCourse);
    ASSERT_EQ(c.select(), course::SelectOutcome::Opened);
    c.setSkinType(1);
    c.setAge("40");
    c.chooseTone(1);
    for (int row = 1; row <= visits; ++row) c.recordTreatment(row, visit(Same), stop && row == visits);
    c.returnToList();
  }
};

TEST_F(ListModelsTest, EachGridShowsTheRowItsTableIsOnAndAPickMovesIt) {
  {
    testing_records::RawStore raw(file());
    raw.addPatient("AAA0001", "Alpha");
    raw.addPatient("BBB0002", "Beta");
  }
  OpenCourse c(demoTables());
  ASSERT_EQ(c.connectDatabase(dirPath()), course::ConnectResult::Connected);
  course::ListGrid& patients = c.lists().patients();
  EXPECT_EQ(patients.model().headerData(0, Qt::Horizontal).toString(), "Hosp");
  EXPECT_EQ(firstColumn(patients), QStringList({"AAA0001", "BBB0002"}));
  EXPECT_TRUE(patients.listed());
  EXPECT_EQ(patients.currentRow(), 0);

  QSignalSpy moved(&patients, &course::ListGrid::currentRowMoved);
  c.pickPatient(2);
  EXPECT_GE(moved.count(), 1);
  EXPECT_EQ(patients.currentRow(), 1);
  EXPECT_EQ(c.patientNhi(), "BBB0002");
}

// A patient opened by a whole NHI while the list is read in the background: the grids list
// nothing and show no current row (a pick then would read the whole list under the user's hand)
// until the list is in.
TEST_F(ListModelsTest, NothingIsListedWhileTheListIsReadInTheBackground) {
  testing_records::RawStore(file()).addPatient("ABC1234", "Early", 2);
  OpenCourse c(demoTables());
  ASSERT_EQ(c.connectDatabase(dirPath(), course::ListRead::InBackground), course::ConnectResult::Connected);
  c.setSearchText(course::SearchField::Nhi, "ABC1234");
  ASSERT_EQ(c.select(), course::SelectOutcome::Opened);
  ASSERT_TRUE(c.readingList());
  course::ListGrid& patients = c.lists().patients();
  EXPECT_FALSE(patients.listed());
  EXPECT_FALSE(patients.currentRow().has_value());
  EXPECT_EQ(patients.model().rowCount(), 0);

  QSignalSpy arrived(&c, &OpenCourse::changed);
  ASSERT_TRUE(arrived.wait(20000));
  ASSERT_FALSE(c.readingList());
  EXPECT_TRUE(patients.listed());
  EXPECT_EQ(firstColumn(patients), QStringList({"ABC1234"}));
  EXPECT_EQ(patients.currentRow(), 0);
}

TEST_F(ListModelsTest, TheCourseGridTellsEachCourseFinishedRecordedOrNew) {
  OpenCourse c(demoTables());
  ASSERT_EQ(c.connectDatabase(dirPath()), course::ConnectResult::Connected);
  openCourse(c, "ABC1234", false, 2, true);  // course 1: finished
  openCourse(c, "ABC1234", true, 1, false);  // course 2: a treatment recorded
  openCourse(c, "ABC1234", true, 0, false);  // course 3: nothing recorded
  c.setSearchText(course::SearchField::Nhi, "ABC1234");

  course::ListModels& lists = c.lists();
  ASSERT_EQ(lists.courses().model().rowCount(), 3);
  EXPECT_EQ(lists.courses().model().headerData(lists.assessedColumn(), Qt::Horizontal).toString(), "DateAssess");
  const course::CourseState expected[] = {course::CourseState::Finished, course::CourseState::Recorded,
                                          course::CourseState::New};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(lists.courseState(row), expected[row]);
  }
}

}  // namespace
