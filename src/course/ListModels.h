#pragma once
// The patient list of list mode as the window's grids show it: read-only table models over the
// patients, the current patient's courses and the current course's photographs, each with the row
// its table is on. The models ask the tables only for the rows a view shows and never move them;
// a row the user picks becomes the current one through the open course (pickPatient ...).

#include <QObject>
#include <QStringList>
#include <optional>

#include "records/DataSetModel.h"

namespace records {
class DataSet;
class Store;
}  // namespace records

namespace course {

// One grid's rows, and which of them is current.
class ListGrid : public QObject {
  Q_OBJECT
 public:
  // Shows the named columns of `rows`, headed by their names.
  ListGrid(const records::DataSet& rows, const QStringList& columns);

  QAbstractItemModel& model() { return model_; }
  // The table is open and its rows are listed (not still being read in the background).
  bool listed() const;
  // The current row, counted from 0; nothing when no rows are listed or none is current.
  std::optional<int> currentRow() const;

 signals:
  // The table moved to another row, opened, or read its rows again.
  void currentRowMoved();

 private:
  const records::DataSet& rows_;
  DataSetModel model_;
};

// What the course grid tells by the colour of a course's assessment date.
enum class CourseState {
  New,       // no treatment recorded
  Recorded,  // treatments recorded, not finished
  Finished,  // the course is complete
};

// The three grids of the patient list over one store.
class ListModels {
 public:
  explicit ListModels(const records::Store& store);

  ListGrid& patients() { return patients_; }
  ListGrid& courses() { return courses_; }
  ListGrid& photographs() { return photographs_; }

  // The course grid's column showing the assessment date, coloured by the course's state.
  int assessedColumn() const;
  // The state of the course in row `row` (from 0) of the course grid.
  CourseState courseState(int row) const;

 private:
  const records::Store& store_;
  ListGrid patients_;
  ListGrid courses_;
  ListGrid photographs_;
};

}  // namespace course
