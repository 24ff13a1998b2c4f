#include "records/AuditTables.h"

namespace records {
namespace {

using K = ColumnKind;

TableDef makeAudit() {
  TableDef t;
  t.name = QString::fromLatin1(kAuditTable);
  // clang-format off
  t.columns = {
      {"AuditID", K::AutoIncrement}, {"WhenUTC", K::Memo},    {"Account", K::Memo},    {"Workstation", K::Memo},
      {"Program", K::Memo},          {"TableName", K::Memo},  {"Hosp", K::Memo},       {"CourseID", K::Integer},
      {"ImageID", K::Integer},       {"Action", K::Memo},     {"Changes", K::Memo},    {"Login", K::Memo},
      {"Client", K::Memo},           {"Hash", K::Memo},
  };
  // clang-format on
  t.key = {t.indexOf("AuditID")};
  t.orderColumn = QStringLiteral("AuditID");
  return t;
}

}  // namespace

const TableDef& auditTable() {
  static const TableDef t = makeAudit();
  return t;
}

QStringList auditTableStatements(const Dialect& dialect) {
  const TableDef& t = auditTable();
  QStringList columns;
  for (const ColumnDef& c : t.columns) {
    QString sql = quoted(c.name) + u' ' + columnSql(dialect, c);
    if (c.name == QLatin1String("WhenUTC"))
      sql += QStringLiteral(" NOT NULL DEFAULT (%1)").arg(QLatin1String(dialect.utcClock));
    columns << sql;
  }
  return {
      QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(quoted(t.name), columns.join(QStringLiteral(",\n  "))),
      // A patient's entries, oldest first, straight from the index.
      QStringLiteral("CREATE INDEX \"AuditPatient\" ON \"Audit\" (\"Hosp\", \"AuditID\")"),
      // The newest entry's number and hash: the next entry chains to it, and a trail cut short at
      // its end no longer meets it.
      QStringLiteral("CREATE TABLE \"AuditHead\" (\"AuditID\" %1 NOT NULL, \"Hash\" TEXT NOT NULL)")
          .arg(dialect.server ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER")),
      QStringLiteral("INSERT INTO \"AuditHead\" (\"AuditID\", \"Hash\") VALUES (0, '')"),
  };
}

namespace {
const QString kKeptAsWritten = QStringLiteral("audit entries are kept as written: they cannot be changed or deleted");
}  // namespace

QStringList fileTrailTriggers() {
  const QString kept = QStringLiteral("SELECT RAISE(ABORT, '%1');").arg(kKeptAsWritten);
  return {
      QStringLiteral("CREATE TRIGGER \"AuditKeptFromUPDATE\" BEFORE UPDATE ON \"Audit\" BEGIN %1 END").arg(kept),
      QStringLiteral("CREATE TRIGGER \"AuditKeptFromDELETE\" BEFORE DELETE ON \"Audit\" BEGIN %1 END").arg(kept),
      // An entry comes after the newest one, with its hash: never in its place (INSERT OR REPLACE
      // removes the row it replaces without the DELETE trigger) nor in between.
      QStringLiteral("CREATE TRIGGER \"AuditChained\" BEFORE INSERT ON \"Audit\" WHEN NEW.\"AuditID\" IS NULL OR "
                     "NEW.\"AuditID\" <= (SELECT MAX(\"AuditID\") FROM \"AuditHead\") OR "
                     "NEW.\"AuditID\" <= (SELECT COALESCE(MAX(\"AuditID\"), 0) FROM \"Audit\") OR "
                     "NEW.\"Hash\" IS NULL OR length(NEW.\"Hash\") <> 64 BEGIN SELECT RAISE(ABORT, 'an audit entry "
                     "is only added after the newest one, with its place in the chain: entries are never replaced "
                     "or put in between'); END"),
      QStringLiteral("CREATE TRIGGER \"AuditHeadFollows\" AFTER INSERT ON \"Audit\" BEGIN UPDATE \"AuditHead\" SET "
                     "\"AuditID\" = NEW.\"AuditID\", \"Hash\" = NEW.\"Hash\"; END"),
      // The head follows the newest entry and nothing else.
      QStringLiteral("CREATE TRIGGER \"AuditHeadKept\" BEFORE UPDATE ON \"AuditHead\" WHEN NEW.\"AuditID\" IS NOT "
                     "(SELECT MAX(\"AuditID\") FROM \"Audit\") OR NEW.\"Hash\" IS NOT (SELECT \"Hash\" FROM \"Audit\" "
                     "WHERE \"AuditID\" = NEW.\"AuditID\") BEGIN SELECT RAISE(ABORT, 'the head of the audit trail "
                     "names the newest entry and nothing else'); END"),
      QStringLiteral("CREATE TRIGGER \"AuditHeadKeptWhole\" BEFORE DELETE ON \"AuditHead\" BEGIN SELECT RAISE(ABORT, "
                     "'the head of the audit trail names the newest entry and nothing else'); END"),
      QStringLiteral("CREATE TRIGGER \"AuditHeadOnce\" BEFORE INSERT ON \"AuditHead\" WHEN (SELECT COUNT(*) FROM "
                     "\"AuditHead\") > 0 BEGIN SELECT RAISE(ABORT, 'the audit trail has one head'); END"),
  };
}

QStringList fileTrailTriggerNames() {
  return {QStringLiteral("AuditKeptFromUPDATE"), QStringLiteral("AuditKeptFromDELETE"),
          QStringLiteral("AuditChained"),        QStringLiteral("AuditHeadFollows"),
          QStringLiteral("AuditHeadKept"),       QStringLiteral("AuditHeadKeptWhole"),
          QStringLiteral("AuditHeadOnce")};
}

}  // namespace records
