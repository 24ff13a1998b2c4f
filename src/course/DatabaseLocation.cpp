#include "course/DatabaseLocation.h"

#include "records/Database.h"
#include "records/StoreLocation.h"

namespace course {

bool isServerUri(const QString& setting) { return records::isServerUri(setting); }

QString keptServerSetting(const QString& address) { return records::parseStoreLocation(address).setting; }

QString databaseSettingProblem(const QString& text, bool server) {
  return records::databaseSettingProblem(text, server);
}

QString tlsWarning(const QString& setting) { return records::parseStoreLocation(setting).tlsWarning(); }

QString databasePath(const QString& dir) { return records::databasePath(dir); }

void createDatabase(const QString& dir) { records::createDatabase(dir); }

}  // namespace course
