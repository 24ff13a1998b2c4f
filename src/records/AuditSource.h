#pragma once
// Who writes the audit trail's entries (records/AuditTrail.h): what every entry of this process
// says about where its change came from. The server's connections name the same
// (records/PostgresBackend.cpp), for the entries the server writes itself.

#include <QString>

namespace records {

// Who makes this process's changes: the account and the workstation are read once; the program is
// "halcyra" unless setAuditProgram named another.
struct AuditSource {
  QString account;
  QString workstation;
  QString program;
};
AuditSource auditSource();
void setAuditProgram(const QString& program);

}  // namespace records
