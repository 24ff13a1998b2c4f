#pragma once
// The database setting as the window reads and checks it: a folder holding the store file, or the
// address of a database on the department's server (postgresql://...). A password is never kept
// in the setting; an address typed with one is kept rebuilt without it.

#include <QString>

namespace course {

// True when `setting` is the address of a database server rather than a folder.
bool isServerUri(const QString& setting);
// The server address as it may be kept in the settings and shown: without a password, rebuilt from
// the client library's reading of it; empty when it cannot be read or rebuilt safely.
QString keptServerSetting(const QString& address);
// Why `text` cannot serve as the database setting the user chose (a folder must exist, a server
// address must be one that can be read and kept); empty when it can.
QString databaseSettingProblem(const QString& text, bool server);
// Why the connection the setting names is weaker than one that checks the server's identity over
// TLS; empty when it is not (a folder, this computer's own server, or verify-full).
QString tlsWarning(const QString& setting);

// The full path of the store file in the folder `dir`.
QString databasePath(const QString& dir);
// Creates an empty store in the folder (or on the server) `dir`; never touches an existing one.
// Raises DatabaseError (course/CourseError.h) naming the file when it cannot.
void createDatabase(const QString& dir);

}  // namespace course
