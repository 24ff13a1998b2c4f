#include "course/ListModels.h"

#include "records/DataSet.h"
#include "records/Schema.h"
#include "records/Store.h"

namespace course {

namespace {

// The columns each grid shows, in the order shown, by their names in the store.
const QStringList kPatientColumns = {"Hosp",    "SurN", "FirstN", "SecN",  "Birth",    "WorkPh", "MEMOs",
                                     "NCourse", "Eyes", "Hair",   "SkinC", "Complete", "HomePh", "CellPh"};
const QStringList kCourseColumns = {
    "DateAssess",  "Old",        "ComDiag",  "ComReason", "ComSkinType", "ComCondition", "EdLong",
    "RadioPrevRx", "EdRxResult", "MemoMeds", "MemoOps",   "EdMed",       "SkinIndex",    "SpotsLength",
    "Spots",       "Condition",  "TxTime",   "Dose",      "WhenDate",    "Initials",     "Temperature",
    "PInc",        "Consultant", "Referal",  "Cautions",  "Complete",    "Burn"};
const QStringList kImageColumns = {"WhenDate", "JpegImage", "NoteMemo"};

}  // namespace

ListGrid::ListGrid(const records::DataSet& rows, const QStringList& columns) : rows_(rows), model_(rows, columns) {
  connect(&rows_, &records::DataSet::afterScroll, this, &ListGrid::currentRowMoved);
}

bool ListGrid::listed() const { return rows_.active() && !rows_.awaitingList(); }

std::optional<int> ListGrid::currentRow() const {
  if (!listed() || rows_.isEmpty()) return std::nullopt;
  return rows_.recNo() - 1;
}

ListModels::ListModels(const records::Store& store)
    : store_(store),
      patients_(store.patients, kPatientColumns),
      courses_(store.courses, kCourseColumns),
      photographs_(store.photos, kImageColumns) {}

int ListModels::assessedColumn() const {
  return static_cast<int>(kCourseColumns.indexOf(QStringLiteral("DateAssess")));
}

CourseState ListModels::courseState(int row) const {
  const records::DataSet& courses = store_.courses;
  const records::TableDef& table = courses.table();
  if (courses.valueAt(row + 1, table.indexOf("Complete")).toBool()) return CourseState::Finished;
  if (!courses.valueAt(row + 1, table.indexOf("Condition")).isNull()) return CourseState::Recorded;
  return CourseState::New;
}

}  // namespace course
