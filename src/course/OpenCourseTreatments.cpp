// Recording a treatment of the open course, clearing it, and writing it back unchanged: the
// record, the schedule's dose cell, the course row's packed records and Complete, and the
// patient's course status. Also how the window takes over the records and increments as merged
// with what another workstation stored meanwhile (the merge itself is the write path's,
// course/CourseWriter.h).

#include "base/Formats.h"
#include "course/OpenCourse.h"
#include "records/CourseRow.h"
#include "treatment/CourseMerge.h"
#include "treatment/EntryChecks.h"

namespace course {

namespace {
bool validRow(int row) { return row >= 1 && row <= kTreatments; }
}  // namespace

bool OpenCourse::canRecord() const { return courseOpen(); }

void OpenCourse::recordTreatment(int row, const treatment::TreatmentEntry& entry, bool stopTreatment) {
  const Batch batch(*this);
  if (!courseOpen() || !validRow(row)) return;
  // The dialog refuses such a treatment itself; this holds for every other caller too.
  if (const std::optional<QString> refused = entry::refusalOf(entry))
    throw Error(QStringLiteral("Treatment %1 of %2 was not recorded: %3").arg(row).arg(courseName(), *refused));
  note(Part::Records | Part::Plan);
  TreatmentRecord& record = records_[static_cast<std::size_t>(row - 1)];
  treatment::applyUpdate(record, entry);
  // The course's Complete changes, so the patient's status bits follow in the same transaction.
  writer_.store(
      Table::Course, QStringLiteral("treatment %1 of %2").arg(row).arg(courseName()),
      [&] {
        data_.courseFinished.setBoolean(treatment::completeAfterUpdate(stopTreatment, row));
        writer_.completeSetBy(row);
        records::storeCourseRecords(data_, records_);
      },
      Reread::Yes);
}

void OpenCourse::clearTreatment(int row) {
  const Batch batch(*this);
  if (!courseOpen() || !validRow(row)) return;
  note(Part::Records | Part::Plan);
  const auto k = static_cast<std::size_t>(row - 1);
  treatment::applyClear(records_[k]);
  writer_.store(
      Table::Course, QStringLiteral("the clearing of treatment %1 of %2").arg(row).arg(courseName()),
      [&] { records::storeCourseRecords(data_, records_); }, Reread::Yes);
}

void OpenCourse::writeBackTreatments(int row) {
  const Batch batch(*this);
  if (!courseOpen() || !validRow(row)) return;
  // Every result of the dialog writes the records back, "Undo" included.
  writer_.store(
      Table::Course, QStringLiteral("the treatments of %1").arg(courseName()),
      [&] { records::storeCourseRecords(data_, records_); }, Reread::Yes);
}

// ---------------------------------------------------------------------------------------------
// Another workstation with the same course open

void OpenCourse::adoptRecords(const treatment::RecordsMerge& merge) {
  for (int r = 0; r < kTreatments; ++r) {
    const auto k = static_cast<std::size_t>(r);
    if (treatment::sameRecord(records_[k], merge.records[k])) continue;
    // Recorded or cleared at another workstation: the schedule shows it as if recorded here.
    records_[k] = merge.records[k];
    note(Part::Records | Part::Plan);
  }
  if (merge.kept.empty()) return;
  QStringList rows;
  for (int row : merge.kept) rows << fmt::D(row);
  const QString which = merge.kept.size() == 1 ? QStringLiteral("Treatment %1").arg(rows.front())
                                               : QStringLiteral("Treatments %1").arg(rows.join(QStringLiteral(", ")));
  announce();  // the schedule shows the stored treatments before the box
  emit warning(QStringLiteral("Recorded at another workstation"),
               QStringLiteral("%1 of %2 %3 recorded or changed at another workstation while this course was open "
                              "here. What is stored there is kept and now shown; what you entered for %4 was not "
                              "stored.\n\nIf this visit is another treatment, record it in the row it belongs to.")
                   .arg(which, courseName(), merge.kept.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"),
                        merge.kept.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")));
}

void OpenCourse::adoptIncrements(const treatment::IncrementTexts& merged) {
  if (merged == dosing_.grid().inc) return;
  // Cells another workstation changed: the plan follows them.
  dosing_.setIncrements(merged);
  computePlan();
}

}  // namespace course
