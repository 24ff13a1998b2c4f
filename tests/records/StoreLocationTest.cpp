// Which texts may serve as the database setting: an existing folder, or a server address the
// PostgreSQL client library reads; a password typed into an address, kept nowhere and shown
// nowhere; TLS for a server over the network; values from a server read only at their length.
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "base/Settings.h"
#include "records/PostgresBackend.h"
#include "records/StoreLocation.h"

namespace {

TEST(DatabaseSetting, IsAnExistingFolderOrAReadableServerAddress) {
  QTemporaryDir dir;
  struct Case {
    bool server;
    QString text;
    const char* problem;  // a part of the problem named; nullptr: the setting serves
  };
  const Case cases[] = {
      {false, dir.path(), nullptr},
      {false, dir.filePath("missing"), "does not exist"},
      {false, QString(), "does not exist"},
      {true, "postgresql://clinic@db.example.org/halcyra?sslmode=require", nullptr},
      {true, "postgresql://db.example.org/halcyra?nosuchsetting=1", "cannot be used"},
      {true, "/not/an/address", "cannot be used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const QString problem = records::databaseSettingProblem(c.text, c.server);
    if (c.problem == nullptr) {
      EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    } else {
      EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << problem.toStdString();
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Passwords typed into an address: never kept, never shown

namespace password {

// The settings of this test program live in a folder of its own.
class PasswordsNeverKept : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    configDir() = config.path();
  }
  static QString& configDir() {
    static QString dir;
    return dir;
  }
  // Every byte of every settings file written so far.
  static QByteArray settingsBytes() {
    QByteArray all;
    QDirIterator it(configDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      if (f.open(QIODevice::ReadOnly)) all += f.readAll();
    }
    return all;
  }
};

TEST_F(PasswordsNeverKept, InTheSettingsNorInAMessage) {
  // The password is Zebra99 wherever it stands; every address that can be kept is kept as the
  // client library reads it, rebuilt without it.
  struct Case {
    const char* typed;
    const char* kept;  // nullptr: refused, nothing is stored
  };
  const Case cases[] = {
      {"postgresql://ward1:Zebra99@db.example.org/halcyra", "postgresql://ward1@db.example.org/halcyra"},
      {"postgresql://ward1:Zebra99@db.example.org:5433/halcyra?sslmode=verify-full",
       "postgresql://ward1@db.example.org:5433/halcyra?sslmode=verify-full"},
      {"postgresql://ward1:Zeb%72a99@db.example.org/halcyra", "postgresql://ward1@db.example.org/halcyra"},
      {"postgresql://ward1:Zebra99:x@db.example.org/halcyra", "postgresql://ward1@db.example.org/halcyra"},
      {"postgresql://db.example.org/halcyra?password=Zebra99", "postgresql://db.example.org/halcyra"},
      {"postgresql://db.example.org/halcyra?%70assword=Zebra99&sslmode=require",
       "postgresql://db.example.org/halcyra?sslmode=require"},
      {"postgresql://db.example.org/halcyra?PassWord=Zebra99", nullptr},  // not a parameter the library knows
      {"postgresql://db.example.org/halcyra?sslpassword=Zebra99", "postgresql://db.example.org/halcyra"},
      {"postgresql://ward1:Zebra99@[::1]:5433/halcyra", "postgresql://ward1@[::1]:5433/halcyra"},
      {"postgresql://ward1:Zebra99@/halcyra?host=/run/postgresql", "postgresql://ward1@/halcyra?host=/run/postgresql"},
      {"postgresql://ward1:Zebra99@db1.example.org,db2.example.org/halcyra",
       "postgresql://ward1@/halcyra?host=db1.example.org,db2.example.org"},
      // An unencoded @ or / in the password splits the address elsewhere: the rest of the password
      // would land in the host or the database name.
      {"postgresql://ward1:Zeb@ra99@db.example.org/halcyra", nullptr},
      {"postgresql://ward1:Zeb/ra99@db.example.org/halcyra", nullptr},
      {"postgresql://ward1:Zeb?ra99@db.example.org/halcyra", nullptr},
      {"postgresql://ward1:Zebra99@db.example.org/halcyra?nonsense=1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const QString typed = QString::fromUtf8(c.typed);
    const records::StoreLocation where = records::parseStoreLocation(typed);
    EXPECT_EQ(where.setting.toStdString(), c.kept ? std::string(c.kept) : std::string());
    EXPECT_EQ(records::databaseSettingProblem(typed, true).isEmpty(), c.kept != nullptr);
    // What the setting's dialog keeps, through the settings' own writer.
    settings::writeDBDir(where.setting.isEmpty() ? typed : where.setting);
    for (const QString& shown : {QString::fromLatin1(settingsBytes()), where.shownUri(), where.problem,
                                 records::databaseSettingProblem(typed, true), where.serverName()}) {
      for (const char* secret : {"Zebra99", "Zeb%72a99", "bra99", "ra99", "Zeb"}) {
        EXPECT_FALSE(shown.contains(QLatin1String(secret))) << shown.toStdString();
      }
    }
    if (c.kept) {
      EXPECT_EQ(settings::readDBDir().value_or(QString()).toStdString(), std::string(c.kept));
      // Read again, the kept address is the same address without the password.
      const records::StoreLocation again = records::parseStoreLocation(where.setting);
      EXPECT_EQ(again.setting.toStdString(), where.setting.toStdString());
      EXPECT_EQ(again.host.toStdString(), where.host.toStdString());
      EXPECT_EQ(again.database.toStdString(), where.database.toStdString());
      EXPECT_EQ(again.user.toStdString(), where.user.toStdString());
      EXPECT_FALSE(again.passwordInUri);
    }
  }
}

}  // namespace password

// ---------------------------------------------------------------------------------------------
// TLS: a server over the network is connected to with its identity checked

TEST(ServerTls, OverTheNetworkTheServersIdentityIsChecked) {
  qunsetenv("PGHOST");
  qunsetenv("PGHOSTADDR");
  struct Case {
    const char* address;
    const char* sslmode;  // what the connection is made with ("" the library's default)
    const char* warning;  // a part of the warning; nullptr: none
  };
  const Case cases[] = {
      {"postgresql://ward1@db.hospital.example/halcyra", "verify-full", nullptr},
      {"postgresql://ward1@10.0.0.5:5433/halcyra", "verify-full", nullptr},
      {"postgresql://ward1@db.hospital.example/halcyra?sslmode=verify-full", "verify-full", nullptr},
      {"postgresql://ward1@db.hospital.example/halcyra?sslmode=require", "require", "another machine could pose"},
      {"postgresql://ward1@db.hospital.example/halcyra?sslmode=verify-ca", "verify-ca", "not that it was made out"},
      {"postgresql://ward1@db.hospital.example/halcyra?sslmode=prefer", "prefer", "may not be encrypted"},
      {"postgresql://ward1@db.hospital.example/halcyra?sslmode=disable", "disable", "may not be encrypted"},
      {"postgresql://127.0.0.1,db.hospital.example/halcyra", "verify-full", nullptr},
      {"postgresql://db.hospital.example/halcyra?hostaddr=10.1.2.3", "verify-full", nullptr},
      // This computer: a socket folder, localhost, 127.0.0.0/8, ::1.
      {"postgresql:///halcyra", "", nullptr},
      {"postgresql:///halcyra?host=/run/postgresql", "", nullptr},
      {"postgresql://localhost:5433/halcyra", "", nullptr},
      {"postgresql://127.0.0.1/halcyra?sslmode=disable", "disable", nullptr},
      {"postgresql://127.10.0.1/halcyra", "", nullptr},
      {"postgresql://[::1]/halcyra", "", nullptr},
      {"postgresql://db.hospital.example/halcyra?hostaddr=127.0.0.1", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const records::StoreLocation where = records::parseStoreLocation(QString::fromUtf8(c.address));
    EXPECT_EQ(where.sslmodeToUse().toStdString(), std::string(c.sslmode));
    const QString warning = where.tlsWarning();
    if (c.warning) {
      EXPECT_TRUE(warning.contains(QLatin1String(c.warning))) << warning.toStdString();
      EXPECT_TRUE(warning.contains(QLatin1String("verify-full"))) << warning.toStdString();
    } else {
      EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
    }
    // What the connection is opened with: the program's defaults first, so that the address wins.
    bool verifyFull = false, keepalives = false;
    for (const auto& [key, value] : records::connectionDefaults(where)) {
      verifyFull = verifyFull || (key == "sslmode" && value == "verify-full");
      keepalives = keepalives || (key == "keepalives" && value == "1");
    }
    EXPECT_EQ(verifyFull, where.sslmode.isEmpty() && QByteArray(c.sslmode) == "verify-full");
    EXPECT_TRUE(keepalives);
  }
  // Without a host in the address, the library's PGHOST counts.
  qputenv("PGHOST", "db.hospital.example");
  EXPECT_EQ(records::parseStoreLocation(QStringLiteral("postgresql:///halcyra")).sslmodeToUse(),
            QStringLiteral("verify-full"));
  qunsetenv("PGHOST");
}

// ---------------------------------------------------------------------------------------------
// Values from the server: each checked against its type's length before it is read

TEST(ServerValues, AreReadOnlyWithTheLengthOfTheirType) {
  struct Case {
    unsigned int type;
    QByteArray bytes;
    bool read;
  };
  // clang-format off
  const Case cases[] = {
      {16, QByteArray("\x01", 1), true},       {16, QByteArray(), false},  {16, QByteArray("\x01\x00", 2), false},
      {21, QByteArray("\x00\x07", 2), true},   {21, QByteArray("\x07", 1), false},
      {23, QByteArray("\x00\x00\x00\x07", 4), true}, {23, QByteArray("\x00\x07", 2), false},
      {23, QByteArray(8, '\0'), false},        {20, QByteArray(8, '\0'), true},  {20, QByteArray(4, '\0'), false},
      {701, QByteArray(8, '\0'), true},        {701, QByteArray(7, '\0'), false}, {700, QByteArray(4, '\0'), true},
      {700, QByteArray(8, '\0'), false},       {26, QByteArray(4, '\0'), true},  {26, QByteArray(3, '\0'), false},
      {25, QByteArray("text"), true},          {25, QByteArray(), true},         {17, QByteArray(100000, 'x'), true},
      {1186, QByteArray(16, '\0'), false},  // a type the program does not read
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " of " + std::to_string(c.bytes.size()) + " bytes");
    // The bytes sit at the end of a buffer, so that a read past them is caught by the sanitizer.
    QByteArray buffer = c.bytes;
    const char* data = buffer.isEmpty() ? "" : buffer.constData();
    if (c.read) {
      EXPECT_NO_THROW(records::serverValue(data, static_cast<int>(buffer.size()), c.type));
    } else {
      EXPECT_THROW(records::serverValue(data, static_cast<int>(buffer.size()), c.type), records::StoreRefusal);
    }
  }
  EXPECT_THROW(records::serverValue(nullptr, 4, 23), records::StoreRefusal);
  EXPECT_THROW(records::serverValue("", -1, 25), records::StoreRefusal);
}
