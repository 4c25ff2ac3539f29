#pragma once
#include <functional>

namespace sd::db {
class DataSet;
}
namespace sd::widgets {
class DBGrid;
}

namespace sd::bills {

// The goods column of a bill grid: the cell shows the goods code; its editor takes typed text
// and offers every goods whose code or name contains it ("code  name  model"), so a
// list of thousands of goods is searched as one types. Choosing writes the goods id and then
// runs chosen (the default store of the goods).
void installGoodsColumn(widgets::DBGrid *grid, db::DataSet *goods, bool readOnly, std::function<void()> chosen);

// Commits the grid's open cell editor, the goods editor included.
void commitGoodsEditor(widgets::DBGrid *grid);

} // namespace sd::bills
