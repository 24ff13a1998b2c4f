#include "records/StoreBackend.h"

namespace records {

void StoreBackend::scanViews(const QString& sql, const std::vector<const ColumnDef*>& columns, int page,
                             const std::function<void(const ValueView*)>& each) {
  std::vector<ValueView> views(columns.size());
  scan(sql, columns, page, [&](Rows& rows) {
    for (const std::vector<QVariant>& row : rows) {
      for (std::size_t c = 0; c < views.size() && c < row.size(); ++c) views[c] = ValueView::of(row[c]);
      each(views.data());
    }
  });
}

}  // namespace records
