// The category tree and form, the brands and both units tabs.

#include "shots.h"

#include "core/db/app_database.h"
#include "features/catalogue/data/brand_repository.h"
#include "features/catalogue/data/category_repository.h"
#include "features/catalogue/data/unit_conversion_repository.h"
#include "features/catalogue/data/unit_repository.h"
#include "features/catalogue/ui/screens/category_list_screen.h"
#include "features/catalogue/ui/screens/unit_list_screen.h"
#include "shared/widgets/master_list_pane.h"

namespace {

// A category tree, brands, units and their conversions, written as the
// screens would write them.
QCoro::Task<void> seedCatalogue(AppContext& context) {
    // All rows go through the repositories' create functions inside one transaction. The ids these
    // return are kept where a later row refers to them.
    auto writing = context.database().transaction([](Session& s) {
        // Wraps the text as an optional string. It is read as UTF-8, which the Arabic names need.
        const auto ar = [](const char* text) { return std::optional(QString::fromUtf8(text)); };
        // A root category is created before its children, because they need the id it returns as
        // their parentId.
        const QString drinks =
            CategoryRepository::create(s, {.name = "Drinks", .nameAr = ar("مشروبات")});
        CategoryRepository::create(s, {.name = "Hot drinks",
                                       .nameAr = ar("مشروبات ساخنة"),
                                       .parentId = drinks,
                                       .sortOrder = 1});
        CategoryRepository::create(
            s, {.name = "Juices", .nameAr = ar("عصائر"), .parentId = drinks, .sortOrder = 2});
        const QString food =
            CategoryRepository::create(s, {.name = "Groceries", .nameAr = ar("بقالة")});
        CategoryRepository::create(
            s, {.name = "Rice and grains", .nameAr = ar("أرز وحبوب"), .parentId = food});
        // A root with a deliberately long name, to show how the row and the tree cope with it.
        CategoryRepository::create(s, {.name = "Cleaning supplies with a long name",
                                       .nameAr = ar("مستلزمات التنظيف"),
                                       .sortOrder = 3});
        BrandRepository::create(s, "Al Marai", ar("المراعي"));
        BrandRepository::create(s, "Nadec", ar("نادك"));
        // The one brand without an Arabic name, so the list also shows that case.
        BrandRepository::create(s, "House brand", std::nullopt);
        const QString piece = UnitRepository::create(
            s, {.name = "Piece", .nameAr = ar("حبة"), .shortName = QString("pc")});
        const QString box = UnitRepository::create(
            s, {.name = "Box", .nameAr = ar("صندوق"), .shortName = QString("box")});
        const QString kilo = UnitRepository::create(
            s, {.name = "Kilogram", .nameAr = ar("كيلوغرام"), .shortName = QString("kg")});
        // No short name here, unlike the three units above. The id is dropped because no
        // conversion uses this unit.
        UnitRepository::create(s, {.name = "Litre", .nameAr = ar("لتر")});
        // Both units must exist before a conversion can name them. The factors cover a whole
        // number, 12, and a fraction, 2.5.
        UnitConversionRepository::create(s, piece, box, 12);
        UnitConversionRepository::create(s, kilo, box, 2.5);
    });
    // The task is handed over as an rvalue, so the variable must not be used after this.
    co_await std::move(writing);
}

} // namespace

void catalogueShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    // Seeded once, before the loop: each further run would create the same categories, brands and
    // units again.
    await(seedCatalogue(context));
    for (const Size& size : sizes) {
        root.resize(size.size);
        const auto shoot = shooter(root, folder, look, size, 300);
        context.router().go("/categories");
        // The screen is looked for only after this wait. Were it not found, the tree would be shot
        // with its rows still closed.
        settle(300);
        // The first root opened, to show its children.
        if (auto* tree = root.findChild<CategoryListScreen*>())
            emit tree->pane()->partClicked(0, MasterRowDelegate::Part::expander);
        shoot("categories");
        context.router().push("/categories/add");
        shoot("category-form");
        context.router().go("/brands");
        shoot("brands");
        context.router().go("/units");
        shoot("units");
        if (auto* units = root.findChild<UnitListScreen*>()) {
            // Tabs count from zero, so this is the second one. Its shot is taken only when the
            // screen was found, so the first tab is never saved under the second one's name.
            units->tabs()->setCurrentIndex(1);
            shoot("unit-conversions");
        }
    }
}
