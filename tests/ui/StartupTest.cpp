// Start-up of the main window on the offscreen platform: the calibration, the disclaimer, the
// schedule's first state, F1 help and the database-directory setting.

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <limits>

#include "base/Directories.h"
#include "base/Settings.h"
#include "course/OpenCourse.h"
#include "dosing/FactorFile.h"
#include "records/Database.h"
#include "records/StoreLocation.h"
#include "support/WindowFixture.h"
#include "ui/DatabaseSetting.h"
#include "ui/DisclaimerDialog.h"
#include "ui/Startup.h"
#include "ui/widgets/DatePicker.h"
#include "ui/widgets/ScheduleGrid.h"

namespace {

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    startDir_ = dir_.filePath("start");
    ASSERT_TRUE(QDir().mkpath(startDir_));
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("elsewhere")));
    // Settings live in the test's own folder, never in the user's.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.filePath("config"));
    FactorTables tables;
    tables.ESF = 1.0;
    tables.Default_Format = "LLL0000";
    tables.Default_Lang = 2;
    dosing::writeFactorFile(QDir(startDir_).filePath("UVB_Factors.Dat"), tables);
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(startDir_);
    dialogs::setHook([this](const dialogs::Box& box) {
      boxes_.push_back(box);
      return QMessageBox::Ok;
    });
  }
  void TearDown() override {
    dialogs::setHook({});
    dialogs::setChoiceHook({});
    ui::setDatabaseSettingChooser({});
    QDir::setCurrent(previousDir_);
  }

  // The program's start: the calibration, the open course, the main window.
  struct Program {
    // The database setting of this start, as main holds it; it outlives the window.
    std::unique_ptr<settings::DatabaseSetting> database = std::make_unique<settings::DatabaseSetting>();
    std::unique_ptr<course::OpenCourse> course;
    std::unique_ptr<ui::MainWindow> window;
    template <class T = QWidget>
    T* find(const char* name) const {
      return widgetNamed<T>(window.get(), name);
    }
  };
  Program started() {
    const std::optional<FactorTables> tables = ui::readCalibration(nullptr, startDir_);
    EXPECT_TRUE(tables.has_value());
    Program p;
    p.course = std::make_unique<course::OpenCourse>(tables.value_or(FactorTables{}));
    p.window = std::make_unique<ui::MainWindow>(*p.course, *p.database, startDir_);
    return p;
  }

  QTemporaryDir dir_;
  QString startDir_;
  QString previousDir_;
  std::vector<dialogs::Box> boxes_;
};

TEST_F(StartupTest, MissingFactorFileIsReportedByItsFullPathAndStopsStartUp) {
  QFile::remove(QDir(startDir_).filePath("UVB_Factors.Dat"));
  EXPECT_FALSE(ui::readCalibration(nullptr, startDir_).has_value());
  ASSERT_EQ(boxes_.size(), 1u);
  const QString expected = "Cannot open file \"" + QDir(startDir_).absoluteFilePath("UVB_Factors.Dat") + "\".";
  EXPECT_TRUE(boxes_[0].text.startsWith(expected)) << boxes_[0].text.toStdString();
  EXPECT_EQ(boxes_[0].kind, dialogs::Kind::Error);
}

TEST_F(StartupTest, ACalibrationWithAValueNoCalibrationHasIsRefusedNamingTheValue) {
  FactorTables tables;
  tables.ESF = 1.0;
  tables.MED_Min[3] = 300;
  tables.MED_Max[3] = 200;
  tables.Average[0] = std::numeric_limits<double>::quiet_NaN();
  const QString file = QDir(startDir_).filePath("UVB_Factors.Dat");
  dosing::writeFactorFile(file, tables);
  EXPECT_FALSE(ui::readCalibration(nullptr, startDir_).has_value());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].kind, dialogs::Kind::Error);
  EXPECT_TRUE(boxes_[0].text.startsWith("The dose factor file \"" + file +
                                        "\" cannot be a calibration: Average, "
                                        "coefficient c0 of skin type I, is not a number (NaN)."))
      << boxes_[0].text.toStdString();
}

TEST_F(StartupTest, ADemonstrationCalibrationShowsARedStripAndTheAboutTabNamesTheCalibration) {
  const QString file = QDir(startDir_).filePath("UVB_Factors.Dat");
  for (const bool demonstration : {true, false}) {
    SCOPED_TRACE(demonstration ? "demonstration" : "clinical");
    FactorTables tables = dosing::readFactorFile(file);
    tables.Demonstration = demonstration;
    dosing::writeFactorFile(file, tables);
    QFile bytes(file);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    const QString sha256 =
        QString::fromLatin1(QCryptographicHash::hash(bytes.readAll(), QCryptographicHash::Sha256).toHex());

    const Program p = started();
    p.window->show();
    auto* strip = p.window->findChild<QLabel*>("DemonstrationStrip");
    EXPECT_EQ(strip != nullptr, demonstration);
    if (strip) {
      EXPECT_TRUE(strip->isVisible());
      EXPECT_EQ(strip->text(), "Demonstration calibration: not for clinical use");
      EXPECT_LE(strip->mapTo(p.window.get(), QPoint(0, 0)).y(), 0);  // above everything else
      EXPECT_EQ(strip->width(), p.window->width());
    }
    EXPECT_EQ(p.find<QLineEdit>(names::CalibrationFile)->text(), file);
    EXPECT_EQ(p.find<QLineEdit>(names::CalibrationSha256)->text(), sha256);
  }
}

TEST_F(StartupTest, BoxesShowTextsFromFilesAndServersAsTheyAreNeverAsMarkup) {
  dialogs::setHook({});  // real boxes
  const QString text = "The server says: <b>no</b> <img src=\"/etc/passwd\"> &amp;";
  for (const bool choice : {false, true}) {
    SCOPED_TRACE(choice ? "a box of choices" : "a message box");
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        format = box->textFormat();
        shown = box->text();
        box->reject();
      }
    });
    if (choice)
      dialogs::choose(nullptr, "Patient database", text, {"One", "Two"});
    else
      dialogs::error(nullptr, text);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
  }
}

TEST_F(StartupTest, FirstStateShowsThePatientListAndAnEmptySchedule) {
  const Program p = started();
  EXPECT_EQ(p.course->mode(), course::Mode::List);
  EXPECT_EQ(p.window->windowTitle(), "Halcyra - NB UVB MED Calculator");
  auto* grid = p.find<ui::ScheduleGrid>(names::StringGrid1);
  const QStringList headings = {"#", "", "Dose (mJ)", "Erythema", "% Inc", "Def %Inc"};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(grid->cell(c, 0), headings[c]) << "column " << c;
  for (int row = 1; row <= kTreatments; ++row) {
    EXPECT_EQ(grid->cell(0, row), QString::number(row));
    EXPECT_FALSE(p.course->records()[static_cast<std::size_t>(row - 1)].recorded());
  }
  EXPECT_EQ(grid->columnWidth(0), 50);
  EXPECT_EQ(grid->columnWidth(1), 115);
  EXPECT_EQ(grid->currentColumn(), 4);
  EXPECT_FALSE(grid->isEnabled());
  EXPECT_FALSE(p.find(names::BtnPrint)->isEnabled());
  EXPECT_FALSE(p.find(names::PanDataBase)->isHidden());
  EXPECT_TRUE(p.find(names::PanDetails)->isHidden());
  EXPECT_TRUE(p.find(names::PanPhone)->isHidden());
  for (const char* box : {names::ChkPending, names::ChkCurrent, names::ChkComplete})
    EXPECT_TRUE(p.find<QCheckBox>(box)->isChecked()) << box;
  EXPECT_FALSE(p.find<QCheckBox>(names::CkBxNewCourse)->isChecked());
  EXPECT_EQ(p.course->factors().Default_Format, "LLL0000");
  EXPECT_TRUE(p.find<QLineEdit>(names::EdtDBDir)->text().isEmpty());  // no stored directory
  auto* birth = p.find<ui::DatePicker>(names::DateBirth);
  EXPECT_TRUE(birth->isBlank());  // no birth date shown before one is entered
  EXPECT_EQ(birth->date(), QDate::currentDate());
  EXPECT_EQ(p.course->diagram().size(), QSize(216, 263));
  EXPECT_DOUBLE_EQ(p.course->diagramScale().x, 1.0);
  EXPECT_EQ(p.find(names::ImgPerson)->cursor().hotSpot(), QPoint(15, 15));
  EXPECT_EQ(p.find<QLabel>(names::Label5)->text(), "Patient ID");
}

TEST_F(StartupTest, AWindowOnTheScreenBeforeItsPanelsShowsThemWhenBuilt) {
  course::OpenCourse course(ui::readCalibration(nullptr, startDir_).value_or(FactorTables{}));
  settings::DatabaseSetting database;
  ui::MainWindow window(course, database, startDir_, ui::MainWindow::Contents::AfterShow);
  window.show();
  EXPECT_EQ(window.findChild<QTabWidget*>(), nullptr) << "the bare window first";
  window.buildContents();
  for (const char* name : {names::StringGrid1, names::PageControl1, names::PanDataBase, names::EdHosp, names::BtnPrint})
    EXPECT_TRUE(widgetNamed<QWidget>(&window, name)->isVisible()) << name;
  EXPECT_TRUE(widgetNamed<QWidget>(&window, names::PanDetails)->isHidden()) << "no course is open";
  EXPECT_FALSE(widgetNamed<QTabWidget>(&window, names::PageControl1)->isTabVisible(1)) << "no photographs";
  EXPECT_EQ(window.size(), QSize(1340, 700));
}

TEST_F(StartupTest, EveryInputCarriesItsLabelAsAccessibleName) {
  const Program p = started();
  const std::vector<std::pair<const char*, const char*>> inputs = {{"EdHosp", "NHI"},
                                                                   {"EdSurname", "Surname"},
                                                                   {"EdAge", "Age"},
                                                                   {"DBEdMED", "MED"},
                                                                   {"ComSkinType", "Skin Type"},
                                                                   {"DateBirth", "DoB"},
                                                                   {"EdtDBDir", "Database Directory"},
                                                                   {"DBHome", "Home"},
                                                                   {"DBRxResult", "Result"},
                                                                   {"DBMemoOps", "PMH major ops / illness"},
                                                                   {"MaskTime", "Treatment Time"},
                                                                   {"MaskInit", "Therapist Initials"}};
  for (const auto& [name, label] : inputs) EXPECT_EQ(p.find(name)->accessibleName(), label) << name;
}

// The disclaimer is answered as soon as it is up: with one of its buttons, or its close box.
void answerDisclaimer(ui::DisclaimerDialog& dialog, const char* how) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, &dialog, how] {
    if (!dialog.isVisible()) return;
    timer->stop();
    timer->deleteLater();
    if (QString(how) == "close")
      dialog.close();
    else
      QTest::mouseClick(widgetNamed<QPushButton>(&dialog, how), Qt::LeftButton);
  });
  timer->start(10);
}

TEST_F(StartupTest, DeclineOrCloseBoxEndsTheProgramAcceptShowsTheList) {
  for (const char* answer : {names::BtnDecline, "close", names::BtnAccept}) {
    SCOPED_TRACE(answer);
    const Program p = started();
    ui::DisclaimerDialog& notice = p.window->disclaimer();
    EXPECT_EQ(notice.objectName(), names::Notice_Form);
    answerDisclaimer(notice, answer);
    p.window->show();
    const bool accepted = QString(answer) == names::BtnAccept;
    if (accepted) {
      QTRY_VERIFY_WITH_TIMEOUT(!notice.isVisible() && notice.result() == ui::DisclaimerDialog::Accepted, 5000);
      EXPECT_TRUE(p.window->isVisible());
      auto* tabs = p.find<QTabWidget>(names::PageControl1);
      EXPECT_EQ(tabs->currentWidget(), p.find(names::TabClinical));
      EXPECT_FALSE(p.find(names::PanDataBase)->isHidden());
      EXPECT_FALSE(tabs->isTabVisible(1));  // Notes hidden until there are photographs
      EXPECT_EQ(p.course->mode(), course::Mode::List);
    } else {
      QTRY_VERIFY_WITH_TIMEOUT(!p.window->isVisible(), 5000);
      EXPECT_EQ(notice.result(), ui::DisclaimerDialog::Declined);
      EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());  // the main window closing ends the program
      EXPECT_EQ(p.course->mode(), course::Mode::Quiet);        // closing: nothing is stored any more
    }
    p.window->close();
  }
}

TEST_F(StartupTest, DisclaimerShowsItsTexts) {
  ui::DisclaimerDialog notice;
  QStringList lines;
  for (int i = 1; i <= 5; ++i)
    lines << notice.findChild<QLabel*>(QLatin1String(names::NoticeLine) + QString::number(i))->text();
  EXPECT_EQ(lines[0], "No Responsibility for the care of the patient will be held by the developers of this program, ");
  EXPECT_EQ(lines[4], "Professional issuing the script.");
  EXPECT_EQ(widgetNamed<QPushButton>(&notice, names::BtnAccept)->text(), "Accept");
  EXPECT_EQ(widgetNamed<QPushButton>(&notice, names::BtnDecline)->text(), "Decline");
}

TEST_F(StartupTest, F1AsksForTheActiveTabsTopicFromTheStartDirectoryAndRestoresTheCurrentOne) {
  const Program p = started();
  std::vector<std::pair<QString, QString>> asked;  // topic, current directory at the time
  p.window->setHelpViewer([&](const QString& topic) { asked.emplace_back(topic, QDir::currentPath()); });
  p.window->show();
  const QStringList expected = {"Halcyra.chm::Clinical.htm", "Halcyra.chm::Notes.htm", "Halcyra.chm::Chart.htm",
                                "Halcyra.chm::About.htm", "Halcyra.chm::Import.htm"};
  const QString elsewhere = QDir(dir_.filePath("elsewhere")).canonicalPath();
  const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier, Qt::NoModifier,
                                             Qt::NoModifier};
  auto* tabs = p.find<QTabWidget>(names::PageControl1);
  auto* directory = p.find(names::EdtDBDir);
  for (int tab = 0; tab < 5; ++tab) {
    SCOPED_TRACE(tab);
    tabs->setCurrentIndex(tab);
    QDir::setCurrent(elsewhere);  // as a file dialog may have left it
    QTest::keyClick(directory, Qt::Key_F1, modifiers[tab]);
    ASSERT_EQ(asked.size(), static_cast<std::size_t>(tab + 1));
    EXPECT_EQ(asked.back().first, expected[tab]);
    EXPECT_EQ(QDir(asked.back().second).canonicalPath(), QDir(startDir_).canonicalPath());
    EXPECT_EQ(QDir::currentPath(), elsewhere);
  }
  QTest::keyClick(directory, Qt::Key_F2);
  EXPECT_EQ(asked.size(), 5u);  // other keys do nothing here
  p.window->close();
}

TEST_F(StartupTest, DoubleClickAppliesTheDirectoryAndStoresItOnlyWithCtrl) {
  {
    const Program p = started();
    auto* directory = p.find<QLineEdit>(names::EdtDBDir);
    directory->setText("/data/uvb-one");
    QTest::mouseDClick(directory, Qt::LeftButton);
    EXPECT_EQ(p.database->value(), "/data/uvb-one");
    EXPECT_FALSE(settings::readDBDir().has_value());  // nothing stored

    // With Ctrl the setting's dialog offers a folder or the server; Cancel changes nothing.
    directory->setText("/data/uvb-two");
    std::optional<QString> answer;
    QString offered;
    ui::setDatabaseSettingChooser([&](QWidget*, const QString& current, bool) {
      offered = current;
      return answer;
    });
    QTest::mouseDClick(directory, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(offered, "/data/uvb-two");
    EXPECT_EQ(p.database->value(), "/data/uvb-one");
    EXPECT_FALSE(settings::readDBDir().has_value());
    answer = "/data/uvb-two";
    QTest::mouseDClick(directory, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(p.database->value(), "/data/uvb-two");
    EXPECT_EQ(settings::readDBDir().value_or(""), "/data/uvb-two");
  }
  const Program next = started();  // the next start reads the stored value
  EXPECT_EQ(next.database->value(), "/data/uvb-two");
  EXPECT_EQ(next.find<QLineEdit>(names::EdtDBDir)->text(), "/data/uvb-two");
}

// A server address that names a weaker TLS mode than verify-full for a server over the network is
// warned about below the setting, saying what it leaves open; any other setting shows no warning.
TEST_F(StartupTest, TheAboutTabWarnsOfAWeakTlsMode) {
  const Program p = started();
  auto* directory = p.find<QLineEdit>(names::EdtDBDir);
  auto* warning = p.find<QLabel>(names::DatabaseTlsWarning);
  struct Case {
    const char* setting;
    const char* warned;  // nullptr: no warning
  };
  const Case cases[] = {
      {"postgresql://ward1@db.hospital.example/halcyra?sslmode=require", "another machine could pose as the server"},
      {"postgresql://ward1@db.hospital.example/halcyra?sslmode=disable", "may not be encrypted"},
      {"postgresql://ward1@db.hospital.example/halcyra", nullptr},
      {"postgresql://ward1@127.0.0.1/halcyra?sslmode=disable", nullptr},
      {"/data/uvb-one", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    ui::setDatabaseSettingChooser([&](QWidget*, const QString&, bool) { return std::optional<QString>(c.setting); });
    QTest::mouseDClick(directory, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(directory->text(), c.setting);
    EXPECT_EQ(!warning->isHidden(), c.warned != nullptr);
    if (c.warned) {
      EXPECT_TRUE(warning->text().contains(QLatin1String(c.warned))) << warning->text().toStdString();
    }
  }
}

// The first start of an installed program, with no database set at all: the user chooses where
// the patients are kept, and the choice is the setting from then on.
TEST_F(StartupTest, TheFirstStartAsksWhereThePatientDatabaseIs) {
  qputenv("XDG_DATA_HOME", dir_.filePath("home-data").toUtf8());
  int choice = -1;
  std::vector<dialogs::Box> asked;
  dialogs::setChoiceHook([&](const dialogs::Box& box) {
    asked.push_back(box);
    return choice;
  });
  {  // Cancel: no connection, nothing stored.
    Program p = started();
    ui::connectDatabase(*p.course, *p.database, p.window.get());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].choices, QStringList({"Create in my data folder", "Choose a folder...", "Use the server..."}));
    EXPECT_FALSE(p.course->connected());
    EXPECT_FALSE(settings::readDBDir().has_value());
  }
  {  // A new database in the user's data folder, kept as the setting.
    choice = 0;
    Program p = started();
    ui::connectDatabase(*p.course, *p.database, p.window.get());
    EXPECT_TRUE(p.course->connected());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_TRUE(folder.startsWith(dir_.filePath("home-data"))) << folder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(records::databasePath(folder)));
    EXPECT_EQ(settings::readDBDir().value_or(""), folder);
    EXPECT_EQ(p.find<QLineEdit>(names::EdtDBDir)->text(), folder);
  }
  {  // The next start opens it without asking.
    Program p = started();
    ui::connectDatabase(*p.course, *p.database, p.window.get());
    EXPECT_TRUE(p.course->connected());
    EXPECT_EQ(asked.size(), 2u);
  }
}

// The department's server chosen at the first start: kept without the password typed into it, and
// a server that cannot be reached is named with its reason; the program goes on without records.
TEST_F(StartupTest, AServerThatCannotBeReachedIsNamedAndTheProgramGoesOn) {
  dialogs::setChoiceHook([](const dialogs::Box&) { return 2; });
  bool serverFirst = false;
  ui::setDatabaseSettingChooser([&](QWidget*, const QString&, bool preferServer) -> std::optional<QString> {
    serverFirst = preferServer;
    return records::parseStoreLocation("postgresql://clinic:secret@127.0.0.1:1/halcyra?connect_timeout=3").setting;
  });
  Program p = started();
  ui::connectDatabase(*p.course, *p.database, p.window.get());
  EXPECT_TRUE(serverFirst);
  EXPECT_FALSE(p.course->connected());
  EXPECT_FALSE(settings::readDBDir().value_or("").contains("secret"));
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back().caption, "Database server not reached");
  EXPECT_TRUE(boxes_.back().text.contains("127.0.0.1")) << boxes_.back().text.toStdString();
  EXPECT_TRUE(boxes_.back().text.contains("starts without patient records"));
}

// The setting's dialog takes an existing folder or a readable server address, and never keeps a
// password typed into the address.
TEST_F(StartupTest, TheDatabaseSettingIsAnExistingFolderOrAServerAddress) {
  struct Case {
    bool server;
    QString typed;
    bool accepted;
    QString setting;
  };
  const QString folder = dir_.filePath("elsewhere");
  ASSERT_TRUE(QDir().mkpath(folder));
  const Case cases[] = {
      {false, folder, true, folder},
      {false, dir_.filePath("missing"), false, {}},
      {true, "postgresql://clinic:secret@db.example.org/halcyra?sslmode=require", true,
       "postgresql://clinic@db.example.org/halcyra?sslmode=require"},
      {true, "postgresql://db.example.org/halcyra?nosuchsetting=1", false, {}},
      {true, "/not/an/address", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    ui::DatabaseSettingDialog dialog(QString(), c.server);
    widgetNamed<QLineEdit>(&dialog, c.server ? names::DatabaseServer : names::DatabaseFolder)->setText(c.typed);
    dialog.accept();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    if (c.accepted) {
      EXPECT_EQ(dialog.setting(), c.setting);
    }
  }
}

}  // namespace
