// The write path of the open course: staging, one transaction per action, the merge with what
// another workstation stored, and the recovery of the rows and cursors after a refusal.

#include "course/CourseWriter.h"

#include <algorithm>

#include "course/CourseError.h"
#include "records/CourseRow.h"
#include "records/DataError.h"

namespace course {

records::DataSet& CourseWriter::cursor(Table table) {
  switch (table) {
    case Table::Patient: return data_.patients;
    case Table::Course: return data_.courses;
    case Table::Photograph: return data_.photos;
  }
  return data_.courses;
}

QString CourseWriter::courseName() const {
  const QString nhi = data_.patients.active() ? data_.patientNhi.asString() : QString();
  if (!data_.courses.active() || data_.courses.isEmpty()) return QStringLiteral("patient %1").arg(nhi);
  return QStringLiteral("course %1 of patient %2").arg(data_.courseNumber.asString(), nhi);
}

QString CourseWriter::reasonOf(const std::exception& e) {
  if (const auto* error = dynamic_cast<const Error*>(&e)) return error->message();
  if (const auto* data = dynamic_cast<const records::DataError*>(&e)) return data->message();
  return QString::fromUtf8(e.what());
}

void CourseWriter::stage(Table table, const QString& what, const std::function<void()>& set) {
  records::DataSet& rows = cursor(table);
  host_.rowsChanged({table});
  try {
    // A row left in edit by an earlier refusal stays in edit: its values are stored with these.
    if (rows.state() != records::DataSet::State::Edit) rows.edit();
    set();
  } catch (const records::DataError& e) {
    throw StoreError(what, e.message());  // this value was not taken; what waits, still waits
  }
  QStringList& waiting = waiting_[index(table)];
  if (!waiting.contains(what)) waiting << what;
}

void CourseWriter::store(Table table, const QString& what, const std::function<void()>& set, Reread again) {
  stage(table, what, set);
  storeStaged({table});
  if (again == Reread::Yes) reread(cursor(table));
}

void CourseWriter::storeStaged(std::initializer_list<Table> tables) {
  const auto involves = [&](Table t) { return std::find(tables.begin(), tables.end(), t) != tables.end(); };
  bool staged = false;
  for (Table t : tables) staged = staged || cursor(t).state() == records::DataSet::State::Edit;
  if (!staged) return;
  try {
    together([&] {
      // Course rows before the patient row, in every action: two workstations locking the same
      // rows lock them in the same order, so neither waits for the other in a circle.
      const bool statusFollows = involves(Table::Course) && postCourse();
      if (involves(Table::Patient) || statusFollows) postRow(Table::Patient);
      if (statusFollows) {
        // The course's Complete changed: the patient's status bits follow in the same transaction.
        host_.quietly([&] {
          touched_ = true;
          data_.storeCourseStatus();
        });
      }
      if (involves(Table::Photograph)) postRow(Table::Photograph);
      afterCommit_.push_back([this, statusFollows, course = involves(Table::Course), patient = involves(Table::Patient),
                              photograph = involves(Table::Photograph)] {
        if (course) waiting_[index(Table::Course)].clear();
        if (patient || statusFollows) waiting_[index(Table::Patient)].clear();
        if (photograph) waiting_[index(Table::Photograph)].clear();
      });
    });
  } catch (const records::DataError& e) {
    QStringList waiting;
    for (Table t : {Table::Course, Table::Patient, Table::Photograph}) {
      const bool named = involves(t) || (t == Table::Patient && involves(Table::Course));
      if (named && cursor(t).state() == records::DataSet::State::Edit) waiting += waiting_[index(t)];
    }
    throw StoreError(
        waiting.isEmpty() ? QStringLiteral("a change of %1").arg(courseName()) : waiting.join(QStringLiteral(", ")),
        e.message());
  }
}

void CourseWriter::postRow(Table table) {
  records::DataSet& rows = cursor(table);
  if (rows.state() != records::DataSet::State::Edit) return;
  PostedEdit posted{table, rows.bookmark(), rows.changes()};
  rows.post();
  uncommitted_.push_back(std::move(posted));
}

bool CourseWriter::postCourse() {
  records::DataSet& rows = data_.courses;
  if (rows.state() != records::DataSet::State::Edit) return false;
  mergeWithStore();
  bool completeChanged = false;
  for (const auto& change : rows.changes())
    completeChanged = completeChanged || change.first == data_.courseFinished.index();
  postRow(Table::Course);
  return completeChanged;
}

void CourseWriter::together(const std::function<void()>& work) {
  if (inTransaction_) {
    work();  // part of the action's transaction
    return;
  }
  if (rereadOnReconnect_) {
    // The server was lost in an earlier action: connect anew (a server still away refuses this
    // action here, with nothing touched), then read again what the store holds; the changes that
    // wait go back into their rows and are stored with this action's.
    if (data_.connection.lost()) data_.connection.reconnect();
    const std::array<records::Bookmark, 3> marks = *rereadOnReconnect_;
    rereadOnReconnect_.reset();
    touched_ = true;
    recover(marks);
  }
  std::array<records::Bookmark, 3> marks;
  for (Table t : {Table::Patient, Table::Course, Table::Photograph}) marks[index(t)] = cursor(t).bookmark();
  inTransaction_ = true;
  try {
    records::Transaction transaction(data_.connection, QStringLiteral("store the changes of %1").arg(courseName()));
    work();
    transaction.commit();
  } catch (...) {
    inTransaction_ = false;
    afterCommit_.clear();
    recover(marks);
    throw;
  }
  inTransaction_ = false;
  uncommitted_.clear();
  touched_ = false;
  const std::vector<std::function<void()>> committed = std::move(afterCommit_);
  afterCommit_.clear();
  for (const auto& step : committed) step();
}

void CourseWriter::recover(const std::array<records::Bookmark, 3>& marks) {
  // Nothing of the action was kept. What the user changed goes back into its row, waiting to be
  // stored with the next change; the rows posted before the refusal were undone with the rest.
  std::vector<PostedEdit> edits = std::move(uncommitted_);
  uncommitted_.clear();
  const bool rollBack = touched_ || !edits.empty();
  touched_ = false;
  for (Table t : {Table::Patient, Table::Course, Table::Photograph}) {
    records::DataSet& rows = cursor(t);
    if (rows.state() == records::DataSet::State::Edit) edits.push_back({t, rows.bookmark(), rows.changes()});
    rows.cancel();
  }
  host_.quietly([&] {
    host_.rowsChanged({Table::Patient, Table::Course, Table::Photograph});
    // The cursors' snapshots still hold what the undone statements wrote: they read the store
    // again and return to the rows the action began on; with the server lost, once the next action
    // has connected anew.
    if (rollBack && data_.connection.lost()) {
      rereadOnReconnect_ = marks;
    } else if (rollBack) {
      for (Table t : {Table::Patient, Table::Course, Table::Photograph}) {
        records::DataSet& rows = cursor(t);
        try {
          if (!rows.active()) continue;
          rows.reopen();
          rows.gotoBookmark(marks[index(t)]);
        } catch (const std::exception&) {
          // A row another copy deleted: the action's own error is the one reported.
        }
      }
    }
    for (const PostedEdit& edit : edits) {
      records::DataSet& rows = cursor(edit.table);
      try {
        if (rows.state() != records::DataSet::State::Edit) {
          if (rows.bookmark() != edit.row && !rows.gotoBookmark(edit.row)) continue;
          rows.edit();
        }
        for (const auto& [column, value] : edit.changes) rows.setValue(column, value);
      } catch (const std::exception&) {
      }
    }
  });
}

void CourseWriter::reread(records::DataSet& table) {
  host_.quietly([&] { data_.reread(table); });
}

void CourseWriter::storeAllPending() { storeStaged({Table::Course, Table::Patient, Table::Photograph}); }

bool CourseWriter::hasPendingChanges() const {
  for (const records::DataSet* rows : {&data_.patients, &data_.courses, &data_.photos})
    if (rows->state() == records::DataSet::State::Edit) return true;
  return false;
}

QString CourseWriter::pendingChanges() const {
  QStringList all;
  for (const QStringList& waiting : waiting_) all += waiting;
  return all.join(QStringLiteral(", "));
}

void CourseWriter::dropPending() {
  for (records::DataSet* rows : {&data_.patients, &data_.courses, &data_.photos}) rows->cancel();
  for (QStringList& waiting : waiting_) waiting.clear();
}

// ---------------------------------------------------------------------------------------------
// Another workstation with the same course open

void CourseWriter::courseRead(const treatment::Records& records, const treatment::IncrementTexts& increments) {
  recordsRead_ = records;
  incrementsRead_ = increments;
}

void CourseWriter::mergeWithStore() {
  records::DataSet& rows = data_.courses;
  bool recordsChanged = false, incrementsChanged = false;
  for (const auto& change : rows.changes()) {
    recordsChanged = recordsChanged || change.first == data_.courseResponses.index();
    incrementsChanged = incrementsChanged || change.first == data_.courseIncrements.index();
  }
  if (!recordsChanged && !incrementsChanged) return;
  // The row as stored now, locked until the transaction ends: nobody stores it in between.
  const std::optional<std::vector<QVariant>> stored = rows.readStored(true);
  if (!stored) return;  // gone: posting says so
  if (recordsChanged) {
    const treatment::RecordsMerge merge =
        treatment::mergeRecords(records::courseRecordsOf(*stored), recordsRead_, host_.records());
    records::storeCourseRecords(data_, merge.records);
    // Complete follows the records as merged: where the stored treatment was kept over the one
    // recorded here, so is the stored Complete (a stop that was not stored is not applied), and
    // the patient's status, worked out after this row in the same transaction, follows it.
    if (completeFrom_ && std::find(merge.kept.begin(), merge.kept.end(), *completeFrom_) != merge.kept.end()) {
      const QVariant storedComplete = (*stored)[static_cast<std::size_t>(data_.courseFinished.index())];
      data_.courseFinished.setBoolean(!storedComplete.isNull() && storedComplete.toBool());
    }
    afterCommit_.push_back([this, merge] {
      completeFrom_.reset();
      recordsRead_ = merge.records;
      host_.adoptRecords(merge);
    });
  }
  if (incrementsChanged) {
    const treatment::IncrementTexts merged =
        treatment::mergeIncrements(records::courseIncrementsOf(*stored), incrementsRead_, host_.increments());
    records::storeCourseIncrements(data_, merged);
    afterCommit_.push_back([this, merged] {
      incrementsRead_ = merged;
      host_.adoptIncrements(merged);
    });
  }
}

}  // namespace course
