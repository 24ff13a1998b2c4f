// The open course's machinery: the mode, the announcements of what changed, and what the write
// path (CourseWriter) asks of the open course.

#include "course/OpenCourse.h"
#include "treatment/ClinicalLimits.h"

#include <QDateTime>
#include <QTimer>

#include "base/DateTime.h"
#include "records/DataError.h"
#include "records/Lifetime.h"

namespace course {

OpenCourse::Batch::~Batch() {
  if (--course_.batchDepth_ > 0) return;
  try {
    course_.announce();
  } catch (...) {
    // A listener that fails must not turn one error into the end of the program.
  }
}

OpenCourse::OpenCourse(FactorTables tables, QObject* parent) : QObject(parent), dosing_(std::move(tables)) {
  data_.firstName = [this] { return search_.firstName; };
  data_.secondName = [this] { return search_.secondName; };
  data_.log = [this](const QString& line) { emit logLine(line); };
  data_.showsPhotographs = [this] { return mode_ == Mode::Patient || mode_ == Mode::Loading; };

  // The cursors move under the user's picks and the program's own re-reads; the screen follows.
  const auto follow = [this](const records::DataSet& cursor, Parts parts) {
    connect(&cursor, &records::DataSet::afterScroll, this, [this, parts] { note(parts); });
    connect(&cursor, &records::DataSet::dataChanged, this, [this, parts] { note(parts); });
  };
  follow(data_.patients, Part::Patient);
  follow(data_.courses, Part::Course);
  follow(data_.photos, Part::Photographs);
  connect(&data_, &records::Store::listReadDone, this, &OpenCourse::listArrived);
  connect(&data_, &records::Store::photographToShow, this, [this](const QImage& picture, double) {
    picture_ = picture;
    pictureProblem_.clear();
    note(Part::Photographs);
  });
  connect(&data_, &records::Store::photographFailed, this, [this](const QString& problem) {
    picture_ = QImage();
    pictureProblem_ = problem;
    note(Part::Photographs);
  });

  const QDateTime now = QDateTime::currentDateTime();
  birth_ = {datetime::fromQDateTime(now), true};
  assessment_ = {datetime::fromQDateTime(now), true};
  redrawDiagram();
}

OpenCourse::~OpenCourse() {
  // The data module's hooks point here; nothing may call them once this object is going.
  data_.firstName = {};
  data_.secondName = {};
  data_.log = {};
  data_.showsPhotographs = {};
  disconnect(&data_, nullptr, this, nullptr);
  for (const records::DataSet* cursor : {&data_.patients, &data_.courses, &data_.photos})
    disconnect(cursor, nullptr, this, nullptr);
}

records::Store::ConnectResult OpenCourse::connectDatabase(const QString& location, records::Store::ListRead read) {
  const Batch batch(*this);
  note(kAllParts);
  const records::Store::ConnectResult result = data_.open(location, read);
  // Nothing searched yet: Select opens the list's current patient, when there is one.
  select_ = {};
  select_.enabled = data_.patients.active() && !data_.patients.isEmpty();
  return result;
}

void OpenCourse::awaitList() {
  if (!data_.readingList()) return;
  const Batch opening(*this, Batch::ListWait::Skip);  // the three tables opening are one change
  // Tables opened early on one patient stay where they are and only take the list over: what a
  // user sees does not change.
  const bool courseOpen = data_.patients.active() && mode_ != Mode::List;
  note(courseOpen ? Parts(Part::Patient) : kAllParts);
  try {
    data_.awaitList();
  } catch (...) {
    if (!courseOpen) select_.enabled = false;
    throw;
  }
  if (courseOpen) return;
  select_.enabled = data_.patients.active() && !data_.patients.isEmpty();
  // What was typed while the list was read is searched now, as if typed after.
  if (mode_ == Mode::List && data_.patients.active() &&
      (!search_.nhi.isEmpty() || !search_.surname.isEmpty() || !search_.current || !search_.pending ||
       !search_.complete))
    searchPatients();
}

bool OpenCourse::courseOpenWithoutList() const {
  return (mode_ == Mode::Patient || mode_ == Mode::Loading) && data_.patients.awaitingList();
}

void OpenCourse::listArrived() {
  if (batchDepth_ > 0) {
    // An operation is under way (a message box of it waits for the user): the list is taken over
    // after it.
    QTimer::singleShot(50, this, &OpenCourse::listArrived);
    return;
  }
  try {
    awaitList();
  } catch (const records::DataError& e) {
    emit listFailed(e.message());
  } catch (const std::exception& e) {
    emit listFailed(QString::fromUtf8(e.what()));
  }
}

// ---------------------------------------------------------------------------------------------
// The mode and the announcements

OpenCourse::ModeScope::ModeScope(OpenCourse& course, Mode mode) : course_(course), saved_(course.mode_) {
  course_.setMode(mode);
}

OpenCourse::ModeScope::~ModeScope() {
  try {
    course_.setMode(saved_);  // the mode comes back first; only the announcement may fail
  } catch (...) {
  }
}

void OpenCourse::setMode(Mode mode) {
  if (closed_ || mode_ == mode) return;
  mode_ = mode;
  note(Part::Mode);
}

void OpenCourse::close() {
  const Batch batch(*this, Batch::ListWait::Skip);
  setMode(Mode::Quiet);
  closed_ = true;
}

void OpenCourse::note(Parts parts) {
  pending_ |= parts;
  if (batchDepth_ == 0) announce();
}

void OpenCourse::announce() {
  if (!pending_) return;
  const Parts parts = pending_;
  pending_ = {};
  emit changed(parts);
}

void OpenCourse::requireConnection() const {
  if (!data_.connected()) {
    throw Error(
        QStringLiteral("No patient database is connected. Set the database directory on the About tab "
                       "(hold Ctrl while double-clicking it to keep it) and start the program again."));
  }
}

void OpenCourse::refuseWhileRecording(const char* action) const {
  if (!recording()) return;
  throw Error(QStringLiteral("A treatment of %1 is being recorded, so %2 is not possible now.\n\nClose the "
                             "\"Patient Condition\" dialog with Update, Undo or Clear first.")
                  .arg(courseName(), QLatin1String(action)));
}

void OpenCourse::refuse(const QString& text) {
  // The screen goes back to what is held before the box is seen.
  note(Part::Plan | Part::Patient);
  announce();
  emit warning(limits::kRefusalCaption, text);
}

bool OpenCourse::courseOpen() const {
  return mode_ == Mode::Patient && data_.courses.active() && !data_.courses.isEmpty();
}

QString OpenCourse::courseName() const { return writer_.courseName(); }

std::optional<treatment::Exposure> OpenCourse::lifetime() const {
  if ((mode_ != Mode::Patient && mode_ != Mode::Loading) || !data_.patients.active() || data_.patients.isEmpty())
    return std::nullopt;
  return records::lifetimeExposure(data_);
}

std::optional<std::pair<QString, int>> OpenCourse::openCourseKey() const {
  if (!courseOpen()) return std::nullopt;
  return std::make_pair(data_.patientNhi.asString(), data_.courseNumber.asInteger());
}

std::optional<bool> OpenCourse::courseComplete() const {
  if (!data_.courses.active() || data_.courseFinished.isNull()) return std::nullopt;
  return data_.courseFinished.asBoolean();
}

// ---------------------------------------------------------------------------------------------
// The write path's view of this course

void OpenCourse::WriterHost::rowsChanged(std::initializer_list<Table> tables) {
  Parts parts;
  for (Table table : tables)
    parts |= table == Table::Patient  ? Parts(Part::Patient)
             : table == Table::Course ? Parts(Part::Course)
                                      : Parts(Part::Photographs);
  course_.note(parts);
}

void OpenCourse::WriterHost::quietly(const std::function<void()>& work) {
  const ModeScope quiet(course_, Mode::Quiet);
  work();
}

bool OpenCourse::hasPendingChanges() const { return writer_.hasPendingChanges(); }

QString OpenCourse::pendingChanges() const { return writer_.pendingChanges(); }

}  // namespace course
