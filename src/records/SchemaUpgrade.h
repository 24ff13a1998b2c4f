#pragma once
// A store made by an earlier version is brought up to this one when a connection to it is made:
// its audit trail added where there was none, its entries chained, oldest first, where they had no
// hashes, and on a server the patient search's indexes added. Nothing of what earlier versions
// stored is lost.
//
// A store file made or upgraded by this version says so in its header (PRAGMA user_version), so
// that a trail removed from it later is told from one that never was: such a trail is never made
// anew. On a server the trail's functions and its head stay behind when the table goes. On a
// server only the tables' owner may bring the store up; the clinic's logins write nothing until
// the owner has connected once.
//
// Whoever makes a Connection gives it schemaUpgrade(): the connection runs it on every connect
// (reconnects included), and again before a write while the trail is still an earlier version's.

#include "records/Connection.h"
#include "records/TrailState.h"

namespace records {

class StoreBackend;
class PostgresBackend;

// What a connection does with the store it has just connected to: finds out what the trail is
// like, brings an earlier version's up where this login may, and verifies the newest entries.
StoreSettling schemaUpgrade();

TrailState inspectFileTrail(StoreBackend& file);
TrailState inspectServerTrail(StoreBackend& server);

// Adds or chains the trail of an earlier version's store file, in one transaction; a store that
// another copy brought up meanwhile is left as it is. Throws StoreRefusal.
void upgradeFileTrail(StoreBackend& file);
// The same on a server, by the tables' owner; the journal's function is made safe on the way.
// Throws StoreRefusal.
void upgradeServerTrail(PostgresBackend& server);

}  // namespace records
