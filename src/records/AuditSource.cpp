#include "records/AuditSource.h"

#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace records {
namespace {

QString& programName() {
  static QString program = QStringLiteral("halcyra");
  return program;
}

// The account the process runs as: the system's own record of it first (an environment variable
// is the user's to set), the usual variables where the system keeps none.
QString accountName() {
#ifdef Q_OS_UNIX
  if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name && *entry->pw_name) {
    return QString::fromLocal8Bit(entry->pw_name);
  }
#endif
  for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
    const QString name = qEnvironmentVariable(variable);
    if (!name.isEmpty()) return name;
  }
  return QStringLiteral("(unknown)");
}

}  // namespace

AuditSource auditSource() {
  static const QString account = accountName();
  static const QString workstation = QSysInfo::machineHostName();
  return {account, workstation, programName()};
}

void setAuditProgram(const QString& program) { programName() = program; }

}  // namespace records
