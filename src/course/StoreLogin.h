#pragma once
// What a connection of its own needs to reach the store the open course works on, with the same
// password (kept in memory only): the department audit reads on a thread of its own with it. The
// window only hands it on.

#include <utility>

#include "records/Connection.h"

namespace course {

class StoreLogin {
 public:
  explicit StoreLogin(records::Connection::Login login) : login_(std::move(login)) {}

  // For the library that opens the connection.
  const records::Connection::Login& connectionLogin() const { return login_; }

 private:
  records::Connection::Login login_;
};

}  // namespace course
