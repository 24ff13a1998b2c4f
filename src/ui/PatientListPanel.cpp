#include "ui/PatientListPanel.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/Actions.h"
#include "ui/ObjectNames.h"
#include "ui/WidgetMaking.h"

namespace ui {

namespace {

// The course grid colours the assessment date by the course's state: finished pink, treatments
// recorded light yellow, new white.
class CourseGridDelegate : public QStyledItemDelegate {
 public:
  CourseGridDelegate(const course::ListModels& lists, QObject* parent) : QStyledItemDelegate(parent), lists_(lists) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() != lists_.assessedColumn()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QColor background(255, 255, 255);
    switch (lists_.courseState(index.row())) {
      case course::CourseState::Finished: background = QColor(255, 221, 221); break;
      case course::CourseState::Recorded: background = QColor(255, 255, 224); break;
      case course::CourseState::New: break;
    }
    painter->fillRect(option.rect, background);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(option.rect.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop, index.data().toString());
    if (option.state & QStyle::State_Selected) {
      painter->setPen(option.palette.color(QPalette::Highlight));
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
  }

 private:
  const course::ListModels& lists_;
};

QTableView* makeGrid(const char* name, const QString& label) {
  auto* t = make::input(new QTableView, name, label);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->verticalHeader()->setDefaultSectionSize(20);
  t->horizontalHeader()->setSectionsMovable(false);
  return t;
}

}  // namespace

PatientListPanel::PatientListPanel(course::OpenCourse& course, Actions& actions, QWidget* parent)
    : QFrame(parent), course_(course), actions_(actions) {
  setObjectName(names::PanDataBase);
  auto* patients = makeGrid(names::DBGrid1, "Patients");
  auto* courses = makeGrid(names::DBGrid2, "Courses");
  auto* photographs = makeGrid(names::DBGrid3, "Photographs");
  auto* right = make::named(new QSplitter(Qt::Vertical), names::SplitterCourses);
  right->addWidget(courses);
  right->addWidget(photographs);
  auto* split = make::named(new QSplitter(Qt::Horizontal), names::SplitterPatients);
  split->addWidget(patients);
  split->addWidget(right);
  split->setSizes({450, 450});
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(split, 1);

  course::ListModels& lists = course_.lists();
  bindGrid(patients, lists.patients(), [this](int recNo) { course_.pickPatient(recNo); });
  bindGrid(courses, lists.courses(), [this](int recNo) { course_.pickCourse(recNo); });
  bindGrid(photographs, lists.photographs(), [this](int recNo) { course_.pickPhotograph(recNo); });
  courses->setItemDelegate(new CourseGridDelegate(lists, courses));
}

void PatientListPanel::bindGrid(QTableView* view, course::ListGrid& grid, std::function<void(int)> pick) {
  view->setModel(&grid.model());
  const auto showCurrent = [view, &grid] {
    const std::optional<int> row = grid.currentRow();
    if (!row) return;
    const QSignalBlocker quiet(view->selectionModel());
    view->selectionModel()->setCurrentIndex(view->model()->index(*row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  };
  connect(&grid, &course::ListGrid::currentRowMoved, view, showCurrent);
  connect(&grid.model(), &QAbstractItemModel::modelReset, view, showCurrent);
  connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
          [this, &grid, pick](const QModelIndex& current) {
            if (current.isValid() && grid.listed() && grid.currentRow() != current.row())
              actions_.run([&] { pick(current.row() + 1); });
          });
}

}  // namespace ui
