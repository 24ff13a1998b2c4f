#pragma once
// What a store's audit trail is like when the store is opened (records/SchemaUpgrade.h finds out,
// and brings the trail of a store made by an earlier version up to this one).
//
// A trail that is not whole (removed, without its head or the triggers that keep it) is Damaged,
// and no change is stored into such a store until it is mended.

#include <QString>

namespace records {

struct TrailState {
  enum class Kind {
    Kept,     // whole, as this version keeps it
    Earlier,  // a store of an earlier version: no trail yet, or entries without their chain
    Damaged,  // removed, cut short, or without what keeps it: `found` says what
    Foreign,  // not a store of this program (no Patient table)
  };
  Kind kind = Kind::Foreign;
  QString found;          // Damaged: what was found, as a clause ("the table Audit is missing ...")
  bool hasTable = false;  // the table Audit is there
  bool hasJournal = false;
  bool mayUpgrade = true;  // on a server: this login owns the tables
  QString schema;          // on a server: the schema of the tables
};

}  // namespace records
