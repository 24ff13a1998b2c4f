#pragma once
// The tables of the audit trail (records/AuditTrail.h): the entries and the head that names the
// newest one, as a new store gets them and a store of an earlier version is given them, with the
// triggers that keep a store file's entries as written and in their chain.

#include <QString>
#include <QStringList>

#include "records/Dialect.h"
#include "records/Schema.h"

namespace records {

inline constexpr const char* kAuditTable = "Audit";
inline constexpr const char* kAuditHeadTable = "AuditHead";
// The columns of an entry, in order (what copying a store copies): AuditID, WhenUTC, Account,
// Workstation, Program, TableName, Hosp, CourseID, ImageID, Action, Changes, Login, Client, Hash.
// The last three came with the chained trail and stand last, where adding them to an older
// table puts them.
const TableDef& auditTable();
// CREATE TABLE of the trail and its head, with the head's first row, as both engines take them.
QStringList auditTableStatements(const Dialect& dialect);
// The triggers of a store file that keep entries as written and in their chain.
QStringList fileTrailTriggers();
// Names of those triggers, and of the trail's triggers on a server (what a sound store has).
QStringList fileTrailTriggerNames();

// The schema version a store file made or upgraded by this version carries (PRAGMA user_version):
// from it on, a store without its trail is one whose trail was removed.
inline constexpr int kChainedTrailVersion = 2;

}  // namespace records
