#pragma once
// The open course's write path: every change a user action stores goes through here.
//
// store() puts the row in edit, sets the columns, posts the row and, where the rules say so,
// re-reads the table with the quiet mode held. stage() only puts the row in edit and sets the
// columns; storeStaged() posts the staged rows of the tables named. Everything one action writes
// is one transaction (together()): all of it is kept, or none, so a program ended half-way leaves
// nothing half-done. The course row goes first, then the patient row and, when the course's
// Complete changed, the patient's status bits; the photograph row last.
//
// When the store refuses, StoreError names what was waiting ("treatment 3 of course 2 of patient
// ABC1234") and why. Nothing is dropped: what the user changed goes back into its rows, still in
// edit, and the next write to that table stores it too; the cursors read again what the store
// holds and return to the rows the action began on. When the server was lost they do so once the
// next action has connected anew.
//
// Another workstation may have the same course open. The packed treatment records and increments
// being posted are merged, inside the transaction, with what is stored at that moment
// (treatment/CourseMerge.h); once committed, the window takes the merged values over.
//
// What the writer needs of the course it writes for it asks through Host, which the open course
// implements: the records and increments the window holds, taking a merge's result over, showing
// the rows again, and holding the quiet mode while the program moves the cursors itself. The
// writer owns no cursor and no screen state of its own: it works on the store it is given.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "records/Store.h"
#include "treatment/CourseMerge.h"
#include "treatment/TreatmentRecord.h"

namespace course {

class CourseWriter {
 public:
  enum class Table { Patient, Course, Photograph };
  enum class Reread { No, Yes };

  class Host {
   public:
    virtual ~Host() = default;
    // The treatment records and the "% Inc" cells as the window holds them now.
    virtual const treatment::Records& records() const = 0;
    virtual const treatment::IncrementTexts& increments() const = 0;
    // A committed merge: the window shows the records and increments as stored. The writer has
    // already taken them as the course last read.
    virtual void adoptRecords(const treatment::RecordsMerge& merge) = 0;
    virtual void adoptIncrements(const treatment::IncrementTexts& merged) = 0;
    // The current rows of these tables may show other values.
    virtual void rowsChanged(std::initializer_list<Table> tables) = 0;
    // Runs `work` with the quiet mode held: the cursors move without the screen following them.
    virtual void quietly(const std::function<void()>& work) = 0;
  };

  CourseWriter(records::Store& data, Host& host) : data_(data), host_(host) {}
  CourseWriter(const CourseWriter&) = delete;
  CourseWriter& operator=(const CourseWriter&) = delete;

  // Stages and stores one table's change; `what` describes it for a refusal.
  void store(Table table, const QString& what, const std::function<void()>& set, Reread reread);
  // Puts the row in edit and sets the columns, without touching the store. A value the row does
  // not take raises StoreError; what waited before still waits.
  void stage(Table table, const QString& what, const std::function<void()>& set);
  // Posts the staged rows of the tables named as one transaction (joining a running one).
  void storeStaged(std::initializer_list<Table> tables);
  void storeAllPending();
  void reread(records::DataSet& table);
  // Runs the writes of one user action as one transaction. Nested calls join the outer one.
  void together(const std::function<void()>& work);
  // The data module wrote in the running transaction on its own (course counts, status bits,
  // photographs): an undo must read the cursors again even when no row of ours was posted.
  void storeWroteDirectly() { touched_ = true; }

  // The course as just read from the store: what another workstation changes from now on is told
  // apart from what is changed here.
  void courseRead(const treatment::Records& records, const treatment::IncrementTexts& increments);
  // The recording of treatment `row` set the course's Complete waiting to be stored: should the
  // merge keep another workstation's treatment in that row, the stored Complete is kept with it.
  void completeSetBy(int row) { completeFrom_ = row; }

  // Whether a change the store refused is still waiting, and a description of it.
  bool hasPendingChanges() const;
  QString pendingChanges() const;
  // Forgets what waits: every row leaves edit unstored.
  void dropPending();
  // Forgets the description of what waits in one table (its row is going).
  void forgetWaiting(Table table) { waiting_[index(table)].clear(); }

  // "course 1 of patient ABC1234", or "patient ABC1234" without a course: how every description
  // of a change ends.
  QString courseName() const;
  // The text of an error as the user is shown it.
  static QString reasonOf(const std::exception& e);

 private:
  static std::size_t index(Table table) { return static_cast<std::size_t>(table); }
  records::DataSet& cursor(Table table);
  void postRow(Table table);
  // Posts the course row; true when its Complete changed (the status bits then follow).
  bool postCourse();
  // Merges the packed records and increments being posted with what is stored at this moment,
  // inside the transaction; the window follows once it is committed.
  void mergeWithStore();
  void recover(const std::array<records::Bookmark, 3>& marks);

  records::Store& data_;
  Host& host_;
  std::array<QStringList, 3> waiting_;  // per table: what a refused post still holds

  // The running transaction of an action (together()).
  struct PostedEdit {
    Table table;
    records::Bookmark row;
    std::vector<std::pair<int, QVariant>> changes;
  };
  bool inTransaction_ = false;
  std::vector<PostedEdit> uncommitted_;  // rows posted in it: put back into edit if it is undone
  bool touched_ = false;                 // the data module wrote in it (course counts, status, photographs)
  std::vector<std::function<void()>> afterCommit_;
  // The packed records and increments as this window last read or stored them: what another
  // workstation changed since is told apart from what was changed here.
  treatment::Records recordsRead_{};
  treatment::IncrementTexts incrementsRead_;
  // The treatment row whose recording set the course's Complete that waits to be stored: should
  // the merge keep another workstation's treatment in that row, this Complete goes with it.
  std::optional<int> completeFrom_;
  // An action undone because the server was lost: the cursors read the store again once the next
  // action has connected anew, from the rows that action began on.
  std::optional<std::array<records::Bookmark, 3>> rereadOnReconnect_;
};

}  // namespace course
