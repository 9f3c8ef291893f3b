// The stock list, its adjustment sheet and the opening inventory.

#include "shots.h"

#include "features/stock/ui/models/stock_list_model.h"
#include "features/stock/ui/screens/stock_list_screen.h"
#include "features/stock_take/ui/models/opening_inventory_model.h"
#include "features/stock_take/ui/screens/opening_inventory_screen.h"
#include "shared/widgets/l_bottom_sheet.h"

void stockShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    // The stock list with a variant card open, its adjustment sheet, and the
    // opening inventory with one count typed.
    for (const Size& size : sizes) {
        root.resize(size.size);
        const auto shoot = shooter(root, folder, look, size);
        context.router().go("/stock");
        settle(400);
        auto* stock = root.findChild<StockListScreen*>();
        // Without the list screen the whole size is skipped, the opening inventory included.
        if (!stock)
            continue;
        // The first product without variants, whose activation opens the adjustment sheet; -1 if
        // there is none, and then that picture is left out.
        int plain = -1;
        for (int row = 0; row < stock->model().rowCount(); ++row)
            if (!stock->model().productAt(row).hasVariants) {
                plain = row;
                break;
            }
        for (int row = 0; row < stock->model().rowCount(); ++row)
            if (stock->model().productAt(row).hasVariants) {
                // Activated only while closed: a card may still be open from the size before, and
                // the picture needs it open.
                if (!stock->model().index(row).data(StockListModel::ExpandedRole).toBool())
                    stock->activate(row);
                break;
            }
        shoot("stock");
        if (plain >= 0) {
            stock->activate(plain);
            shoot("stock-adjustment");
            // Dismissed before moving on, so the sheet does not cover the opening inventory.
            if (auto* sheet = root.findChild<LBottomSheet*>("stockAdjustmentBottomSheet"))
                sheet->dismiss();
            settle(50);
        }
        context.router().go("/opening-inventory");
        settle(400);
        if (auto* opening = root.findChild<OpeningInventoryScreen*>();
            opening && opening->model().rowCount() > 0) {
            // Types a count for the first field of the first product, 24 above what is stored: 10
            // becomes 34. Counting from the stored value rather than the last typed one keeps the
            // sizes from adding up.
            const OpeningField field = opening->model().fieldsAt(0).front();
            opening->model().report(opening->model().productAt(0).id, field.variantId,
                                    field.stored + 24);
        }
        shoot("opening-inventory");
    }
}
