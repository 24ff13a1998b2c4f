// The write path on its own, with a host that records what it is told: a merge with another
// workstation's writes reaches the host only once it is committed, never when the transaction that
// made it is undone, and the write that follows merges against the course as it was read. On both
// engines.

#include <gtest/gtest.h>

#include "../records/RecordsFixtures.h"
#include "CourseFixtures.h"
#include "course/CourseWriter.h"
#include "course/OpenCourse.h"
#include "records/CourseRow.h"
#include "treatment/ScheduleRules.h"

namespace {

using course::CourseWriter;
using course_fixtures::demoTables;
using course_fixtures::visit;
using testing_records::RawStore;

// The records and increments a window holds, and what the writer hands back.
class RecordingHost : public CourseWriter::Host {
 public:
  const treatment::Records& records() const override { return records_; }
  const treatment::IncrementTexts& increments() const override { return increments_; }
  void adoptRecords(const treatment::RecordsMerge& merge) override {
    adopted.push_back(merge);
    if (onAdopt) onAdopt();
  }
  void adoptIncrements(const treatment::IncrementTexts&) override {}
  void rowsChanged(std::initializer_list<CourseWriter::Table>) override {}
  void quietly(const std::function<void()>& work) override { work(); }

  treatment::Records records_{};
  treatment::IncrementTexts increments_;
  std::vector<treatment::RecordsMerge> adopted;
  std::function<void()> onAdopt;
};

class CourseWriterTest : public testing_records::StoreTest {
 protected:
  // The records of course 1 of ABC1234 as another connection reads them.
  std::optional<treatment::Records> storedRecords() {
    course::OpenCourse reader(demoTables());
    reader.connectDatabase(dirPath());
    reader.open("ABC1234", 1);
    return records::loadCourseRecords(reader.data());
  }
};

TEST_F(CourseWriterTest, AMergeReachesTheHostOnlyOnceCommittedAndAnUndoneOneNever) {
  {
    course::OpenCourse setup(demoTables());
    ASSERT_EQ(setup.connectDatabase(dirPath()), records::Store::ConnectResult::Connected);
    setup.setSearchText(course::SearchField::Nhi, "ABC1234");
    ASSERT_EQ(setup.select(), course::SelectOutcome::Opened);
  }
  // This window's store, on course 1 as opening it leaves it, nothing recorded yet.
  const std::unique_ptr<records::Store> data = connect();
  data->listOnlyNhi("ABC1234");
  data->addPatient("ABC1234", QString(), records::Store::AfterAdd::KeepCourse);
  data->courses.last();
  RecordingHost host;
  CourseWriter writer(*data, host);
  writer.courseRead(host.records_, host.increments_);

  // Another workstation records treatment 2 meanwhile.
  course::OpenCourse other(demoTables());
  ASSERT_EQ(other.connectDatabase(dirPath()), records::Store::ConnectResult::Connected);
  other.open("ABC1234", 1);
  other.recordTreatment(2, visit(Same, 110), false);

  // Treatment 1 here, stored with a birth date: the course row is merged and posted, then the
  // patient row is refused and the whole action undone.
  treatment::applyUpdate(host.records_[0], visit(Same, 120));
  const auto action = [&] {
    writer.stage(CourseWriter::Table::Course, "treatment 1",
                 [&] { records::storeCourseRecords(*data, host.records_); });
    writer.stage(CourseWriter::Table::Patient, "the date of birth", [&] { data->patientBirth.setDateTime(20000); });
    writer.storeStaged({CourseWriter::Table::Course, CourseWriter::Table::Patient});
  };
  RawStore raw(file());
  raw.refuse("refuse", "BEFORE UPDATE OF Birth ON Patient", {}, "the disk is full");
  EXPECT_THROW(action(), course::StoreError);
  EXPECT_TRUE(host.adopted.empty()) << "the host was handed a merge its transaction undid";
  EXPECT_TRUE(writer.hasPendingChanges());
  const std::optional<treatment::Records> afterRefusal = storedRecords();
  ASSERT_TRUE(afterRefusal);
  EXPECT_FALSE((*afterRefusal)[0].recorded());
  EXPECT_EQ((*afterRefusal)[1].dose, 110.0f);

  // Stored with the next write: the other workstation's treatment stays, and the host is told only
  // once the store holds both.
  raw.dropRefusal("refuse", "Patient");
  std::optional<treatment::Records> storedWhenTold;
  host.onAdopt = [&] { storedWhenTold = storedRecords(); };
  writer.storeAllPending();
  EXPECT_FALSE(writer.hasPendingChanges());
  ASSERT_EQ(host.adopted.size(), 1u);
  EXPECT_TRUE(host.adopted[0].kept.empty());
  EXPECT_EQ(host.adopted[0].records[0].dose, 120.0f);
  EXPECT_EQ(host.adopted[0].records[1].dose, 110.0f);
  ASSERT_TRUE(storedWhenTold);
  EXPECT_EQ((*storedWhenTold)[0].dose, 120.0f);
  EXPECT_EQ((*storedWhenTold)[1].dose, 110.0f) << "another workstation's treatment was cleared";
  EXPECT_EQ(course_fixtures::problems(dirPath()), QStringList());
}

}  // namespace
