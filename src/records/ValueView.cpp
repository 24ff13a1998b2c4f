#include "records/ValueView.h"

namespace records {

ValueView ValueView::of(const QVariant& value) {
  ValueView v;
  if (!value.isValid()) return v;
  switch (value.typeId()) {
    case QMetaType::QString:
      v.kind = Text;
      v.text = *static_cast<const QString*>(value.constData());
      return v;
    case QMetaType::LongLong:
    case QMetaType::Int:
      v.kind = Whole;
      v.whole = value.toLongLong();
      return v;
    default:
      v.kind = Other;
      v.other = &value;
      return v;
  }
}

QVariant ValueView::toVariant() const {
  switch (kind) {
    case Null: return {};
    case Whole: return static_cast<qlonglong>(whole);
    case Text: return text.toString();
    case Other: return other ? *other : QVariant();
  }
  return {};
}

}  // namespace records
