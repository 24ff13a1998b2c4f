#pragma once
// One value of a row read in bulk, seen where the engine keeps it, without a QVariant or a copy of
// its text: a large read (the whole patient list at start) then costs no allocation per value.
// A view is valid only during the call it is handed to.

#include <QStringView>
#include <QVariant>
#include <cstdint>

namespace records {

struct ValueView {
  enum Kind : std::uint8_t { Null, Whole, Text, Other } kind = Null;
  qint64 whole = 0;                 // Whole
  QStringView text;                 // Text (empty but not null for a stored empty text)
  const QVariant* other = nullptr;  // Other: any other value, as a QVariant

  // The view of a value read the usual way; `value` must outlive the view.
  static ValueView of(const QVariant& value);
  // The value itself, as the usual read gives it.
  QVariant toVariant() const;
};

}  // namespace records
