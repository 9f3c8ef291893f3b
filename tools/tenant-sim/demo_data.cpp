/*
 * Fills an empty record store with a demo grocery shop: master data first, then the documents that
 * refer to it, and last the contact balances those documents give. A fixed catalogue supplies
 * names, sizes and base prices, and one seeded random engine supplies the rest, so the order of
 * the draws is part of the result. DemoSeeder keeps the ids and some of the data of what it has
 * created in lists and maps, and later steps look up their references there. The entry point at
 * the end runs the whole seed inside one database transaction.
 */
#include "demo_data.h"

#include "contact_balances.h"
#include "record_store.h"
#include "record_writes.h"

#include <SQLiteCpp/Transaction.h>

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QTime>

#include <cmath>
#include <random>

namespace {

// A text in English and Arabic.
struct Text {
    // Both pointers refer to string literals, which live as long as the program, so a Text can be
    // copied freely. The literals are UTF-8 and have to pass through fromUtf8 for the Arabic to
    // survive.
    const char* en;
    const char* ar;
    QString english() const { return QString::fromUtf8(en); }
    QString arabic() const { return QString::fromUtf8(ar); }
};

// The demo's random choices: a Mersenne Twister with a fixed seed, whose raw
// output the C++ standard fixes, turned into numbers by this code alone, so
// that every machine builds the same shop.
class DemoRandom {
public:
    // Both ends are included and each call takes exactly one number from the engine. For bounds 1
    // and 100 a raw value of 250 leaves 250 % 100 = 50 and returns 51. high must not be below low:
    // a span of zero would divide by zero.
    int between(int low, int high) {
        return low + static_cast<int>(m_engine() % static_cast<quint32>(high - low + 1));
    }
    // Draws 1 to 100, so 30 is true for thirty of the hundred values, 0 is never true and 100
    // always is. The draw is spent whatever the answer.
    bool chance(int percent) { return between(1, 100) <= percent; }
    // An amount in quarters between the two bounds.
    double amount(double low, double high) {
        // Works in whole quarters to stay on exact steps: bounds of 20 and 900 become 80 and 3600,
        // and a draw of 83 comes back as 20.75.
        return between(static_cast<int>(low * 4), static_cast<int>(high * 4)) / 4.0;
    }
    template <class T> const T& pick(const QList<T>& list) {
        // The list must not be empty, since the upper bound would then be -1. The result refers
        // into the list, so a pick from a temporary list has to be copied within the same
        // expression, as productFields does for the reorder level.
        return list.at(between(0, static_cast<int>(list.size()) - 1));
    }

private:
    // Every draw moves this one engine forward. Adding, dropping or moving a single draw therefore
    // changes all the choices made after it, not just the one being edited.
    std::mt19937 m_engine{20240517u};
};

// Goes to the nearest quarter: 44.85 times 4 is 179.4, which rounds to 179 and gives 44.75.
double roundToQuarter(double value) {
    return std::round(value * 4) / 4;
}

// Used wherever a tax, share or sum is stored, so that amounts carry no more than two decimals:
// 433.3333 becomes 433.33.
double roundCents(double value) {
    return std::round(value * 100) / 100;
}

QJsonObject named(const Text& text) {
    return QJsonObject{{"name", text.english()}, {"name_ar", text.arabic()}};
}

// The first object is taken by value, so the caller's own stays as it was. Where both hold a key
// the value from more wins, which account() relies on to let its extra fields replace the
// defaults.
QJsonObject with(QJsonObject object, const QJsonObject& more) {
    for (auto it = more.begin(); it != more.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

QString dateText(const QDate& date) {
    return date.toString(Qt::ISODate);
}

// The hour and minute are taken as UTC, so the ISO text ends in "Z" and does not depend on the
// time zone of the machine.
QString dateTimeText(const QDate& date, int hour, int minute) {
    return QDateTime(date, QTime(hour, minute), Qt::UTC).toString(Qt::ISODate);
}

// An EAN-13 number with the given twelve leading digits and its check digit.
QString ean13(const QString& twelve) {
    // Digits are weighted 1, 3, 1, 3 from the left. For 628100000001 the sum is 14 + 12 = 26, so
    // the check digit is 4 and the number 6281000000014. The outer % 10 turns the 10 that a sum
    // ending in 0 would give into 0.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelve.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return twelve + QString::number((10 - sum % 10) % 10);
}

// ---- Catalogue ---------------------------------------------------------

struct Size {
    // The first two fields hold the printed size in each language. They are joined to the
    // product's name as they stand, and no quantity is read out of them.
    const char* en;
    const char* ar;
    double factor; // relative price
};

// Catalogue entries fill these fields by position and may stop early, as the last two have
// defaults. A perishable item without options must still write an empty {} for the variants, or
// its true would land in the wrong field.
struct Item {
    Text name;
    QList<Size> sizes;
    double basePrice;          // cost of the smallest size
    QList<Text> variants = {}; // options sold under one product
    bool perishable = false;
};

// The items whose smallest size also sells by the box of 12 and the carton
// of 48 pieces (the demo's unit conversions from the piece).
bool soldByTheBox(const Item& item, const Size& size) {
    // The items are matched by their English catalogue names, so renaming one there takes it off
    // this list unless both places change.
    static const QStringList boxedItems{"Chickpeas", "Tuna in Oil", "Sparkling Water",
                                        "Milk Chocolate"};
    // factor is compared exactly, which works because the catalogue writes a literal 1 for the
    // base size. Items with variants are kept out.
    return size.factor == 1 && item.variants.isEmpty() && boxedItems.contains(item.name.english());
}

struct Subcategory {
    Text name;
    QList<Item> items;
};

struct RootCategory {
    Text name;
    QList<Subcategory> children;
};

const QList<RootCategory>& catalogue() {
    // Built on the first call and shared afterwards, so references into it stay good. Each entry
    // nests category, subcategory and item, and an item lists its name, sizes, base cost, options
    // and whether it spoils. The order matters twice: seedCategories and seedProducts must walk it
    // alike, and a new entry adds random draws that shift what follows.
    static const QList<RootCategory> roots{
        {{"Groceries", "بقالة"},
         {{{"Rice & Grains", "أرز وحبوب"},
           {{{"Basmati Rice", "أرز بسمتي"},
             {{"1 kg", "1 كغ", 1}, {"5 kg", "5 كغ", 4.6}, {"10 kg", "10 كغ", 8.8}},
             7.5},
            {{"Egyptian Rice", "أرز مصري"}, {{"1 kg", "1 كغ", 1}, {"5 kg", "5 كغ", 4.7}}, 5},
            {{"Red Lentils", "عدس أحمر"}, {{"500 g", "500 غ", 1}, {"1 kg", "1 كغ", 1.9}}, 4},
            {{"Bulgur", "برغل"}, {{"500 g", "500 غ", 1}, {"1 kg", "1 كغ", 1.9}}, 3.5},
            {{"Rolled Oats", "شوفان"}, {{"500 g", "500 غ", 1}}, 6}}},
          {{"Oil & Ghee", "زيوت وسمن"},
           {{{"Sunflower Oil", "زيت دوار الشمس"},
             {{"1.5 L", "1.5 لتر", 1}, {"3 L", "3 لتر", 1.9}},
             11},
            {{"Olive Oil", "زيت زيتون"}, {{"500 ml", "500 مل", 1}, {"1 L", "1 لتر", 1.9}}, 18},
            {{"Corn Oil", "زيت ذرة"}, {{"1.5 L", "1.5 لتر", 1}}, 12},
            {{"Ghee", "سمن"}, {{"400 g", "400 غ", 1}, {"800 g", "800 غ", 1.9}}, 14}}},
          {{"Canned Food", "معلبات"},
           {{{"Tuna in Oil", "تونة بالزيت"}, {{"170 g", "170 غ", 1}}, 4.5},
            {{"Chickpeas", "حمص حب"}, {{"400 g", "400 غ", 1}}, 2.25},
            {{"Fava Beans", "فول مدمس"}, {{"400 g", "400 غ", 1}}, 2.5},
            {{"Tomato Paste", "معجون طماطم"},
             {{"135 g", "135 غ", 1}, {"400 g", "400 غ", 2.6}},
             1.5},
            {{"Sweet Corn", "ذرة حلوة"}, {{"340 g", "340 غ", 1}}, 3}}},
          {{"Spices", "بهارات"},
           {{{"Black Pepper", "فلفل أسود"}, {{"50 g", "50 غ", 1}, {"100 g", "100 غ", 1.8}}, 3.5},
            {{"Cumin", "كمون"}, {{"100 g", "100 غ", 1}}, 3.75},
            {{"Cardamom", "هيل"}, {{"100 g", "100 غ", 1}, {"250 g", "250 غ", 2.4}}, 12},
            {{"Turmeric", "كركم"}, {{"100 g", "100 غ", 1}}, 3},
            {{"Saffron", "زعفران"}, {{"1 g", "1 غ", 1}}, 14}}}}},
        {{"Beverages", "مشروبات"},
         {{{"Water", "مياه"},
           {{{"Drinking Water", "مياه شرب"},
             {{"330 ml", "330 مل", 1}, {"600 ml", "600 مل", 1.4}, {"1.5 L", "1.5 لتر", 2.2}},
             0.75},
            {{"Sparkling Water", "مياه فوارة"}, {{"330 ml", "330 مل", 1}}, 2.5}}},
          {{"Juices", "عصائر"},
           {{{"Orange Juice", "عصير برتقال"},
             {{"200 ml", "200 مل", 1}, {"1 L", "1 لتر", 3.8}},
             1.25,
             {},
             true},
            {{"Mango Juice", "عصير مانجو"},
             {{"200 ml", "200 مل", 1}, {"1 L", "1 لتر", 3.8}},
             1.25,
             {},
             true},
            {{"Apple Juice", "عصير تفاح"}, {{"1 L", "1 لتر", 1}}, 5.5, {}, true},
            {{"Mixed Fruit Juice", "عصير فواكه مشكلة"}, {{"1 L", "1 لتر", 1}}, 5.75, {}, true}}},
          {{"Soft Drinks", "مشروبات غازية"},
           {{{"Cola", "كولا"}, {{"330 ml", "330 مل", 1}, {"2.25 L", "2.25 لتر", 3.5}}, 1.5},
            {{"Lemon Soda", "صودا ليمون"}, {{"330 ml", "330 مل", 1}}, 1.5},
            {{"Orange Soda", "صودا برتقال"}, {{"330 ml", "330 مل", 1}}, 1.5},
            {{"Energy Drink", "مشروب طاقة"},
             {{"250 ml", "250 مل", 1}},
             5,
             {{"Original", "أصلي"}, {"Sugar Free", "خالٍ من السكر"}}}}},
          {{"Tea & Coffee", "شاي وقهوة"},
           {{{"Black Tea", "شاي أسود"}, {{"100 bags", "100 كيس", 1}, {"200 g", "200 غ", 0.8}}, 12},
            {{"Green Tea", "شاي أخضر"}, {{"25 bags", "25 كيس", 1}}, 8},
            {{"Arabic Coffee", "قهوة عربية"}, {{"250 g", "250 غ", 1}, {"500 g", "500 غ", 1.9}}, 22},
            {{"Instant Coffee", "قهوة سريعة التحضير"},
             {{"100 g", "100 غ", 1}, {"200 g", "200 غ", 1.85}},
             16}}}}},
        {{"Dairy & Eggs", "ألبان وبيض"},
         {{{"Milk", "حليب"},
           {{{"Fresh Milk", "حليب طازج"},
             {{"1 L", "1 لتر", 1}, {"2 L", "2 لتر", 1.9}},
             4.5,
             {},
             true},
            {{"Long Life Milk", "حليب طويل الأجل"}, {{"1 L", "1 لتر", 1}}, 4.75},
            {{"Laban", "لبن"}, {{"1 L", "1 لتر", 1}, {"2 L", "2 لتر", 1.9}}, 4, {}, true},
            {{"Milk Powder", "حليب بودرة"},
             {{"900 g", "900 غ", 1}, {"2.25 kg", "2.25 كغ", 2.4}},
             24}}},
          {{"Cheese", "أجبان"},
           {{{"Cheddar Slices", "شرائح جبن شيدر"}, {{"200 g", "200 غ", 1}}, 8, {}, true},
            {{"Feta Cheese", "جبنة فيتا"}, {{"400 g", "400 غ", 1}}, 11, {}, true},
            {{"Cream Cheese", "جبنة كريمية"},
             {{"200 g", "200 غ", 1}, {"500 g", "500 غ", 2.3}},
             7,
             {},
             true},
            {{"Halloumi", "جبنة حلوم"}, {{"250 g", "250 غ", 1}}, 12, {}, true}}},
          {{"Yogurt", "زبادي"},
           {{{"Plain Yogurt", "زبادي سادة"},
             {{"170 g", "170 غ", 1}, {"1 kg", "1 كغ", 4.8}},
             1,
             {},
             true},
            {{"Greek Yogurt", "زبادي يوناني"}, {{"150 g", "150 غ", 1}}, 3.25, {}, true},
            {{"Fruit Yogurt", "زبادي بالفواكه"},
             {{"120 g", "120 غ", 1}},
             1.5,
             {{"Strawberry", "فراولة"}, {"Peach", "خوخ"}, {"Mango", "مانجو"}},
             true}}},
          {{"Eggs", "بيض"},
           {{{"White Eggs", "بيض أبيض"},
             {{"15 pcs", "15 حبة", 1}, {"30 pcs", "30 حبة", 1.9}},
             9,
             {},
             true},
            {{"Brown Eggs", "بيض بني"},
             {{"15 pcs", "15 حبة", 1}, {"30 pcs", "30 حبة", 1.9}},
             10,
             {},
             true}}}}},
        {{"Bakery", "مخبوزات"},
         {{{"Bread", "خبز"},
           {{{"Arabic Bread", "خبز عربي"}, {{"6 pcs", "6 حبات", 1}}, 1.5, {}, true},
            {{"White Toast", "خبز توست أبيض"}, {{"600 g", "600 غ", 1}}, 4, {}, true},
            {{"Brown Toast", "خبز توست أسمر"}, {{"600 g", "600 غ", 1}}, 4.5, {}, true},
            {{"Burger Buns", "خبز برجر"}, {{"6 pcs", "6 حبات", 1}}, 3.5, {}, true}}},
          {{"Cakes", "كيك"},
           {{{"Sponge Cake", "كيك إسفنجي"}, {{"250 g", "250 غ", 1}}, 5, {}, true},
            {{"Date Cake", "كيك التمر"}, {{"300 g", "300 غ", 1}}, 7, {}, true},
            {{"Croissant", "كرواسون"}, {{"6 pcs", "6 حبات", 1}}, 6, {}, true}}},
          {{"Biscuits", "بسكويت"},
           {{{"Tea Biscuits", "بسكويت شاي"}, {{"200 g", "200 غ", 1}}, 2.5},
            {{"Cream Biscuits", "بسكويت بالكريمة"},
             {{"12 pcs", "12 حبة", 1}},
             5,
             {{"Chocolate", "شوكولاتة"}, {"Vanilla", "فانيليا"}, {"Strawberry", "فراولة"}}},
            {{"Date Maamoul", "معمول بالتمر"}, {{"400 g", "400 غ", 1}}, 9}}}}},
        {{"Household", "منزلية"},
         {{{"Cleaning", "منظفات"},
           {{{"Dishwashing Liquid", "سائل جلي"},
             {{"750 ml", "750 مل", 1}, {"1.5 L", "1.5 لتر", 1.8}},
             5},
            {{"Laundry Detergent", "مسحوق غسيل"},
             {{"3 kg", "3 كغ", 1}, {"6 kg", "6 كغ", 1.85}},
             22},
            {{"Bleach", "مبيض"}, {{"1 L", "1 لتر", 1}, {"4 L", "4 لتر", 3.4}}, 3.5},
            {{"Glass Cleaner", "منظف زجاج"}, {{"500 ml", "500 مل", 1}}, 6}}},
          {{"Paper Goods", "ورقيات"},
           {{{"Facial Tissues", "مناديل وجه"},
             {{"200 sheets", "200 منديل", 1}, {"5 boxes", "5 علب", 4.4}},
             3.5},
            {{"Toilet Paper", "ورق تواليت"},
             {{"10 rolls", "10 لفات", 1}, {"20 rolls", "20 لفة", 1.9}},
             12},
            {{"Kitchen Towels", "مناشف مطبخ"}, {{"4 rolls", "4 لفات", 1}}, 9}}},
          {{"Kitchenware", "أدوات مطبخ"},
           {{{"Aluminium Foil", "ورق ألمنيوم"}, {{"30 m", "30 م", 1}}, 7},
            {{"Cling Film", "غلاف بلاستيكي"}, {{"30 m", "30 م", 1}}, 5},
            {{"Food Containers", "علب حفظ الطعام"},
             {{"5 pcs", "5 قطع", 1}},
             10,
             {{"Small", "صغير"}, {"Medium", "وسط"}, {"Large", "كبير"}}},
            {{"Trash Bags", "أكياس قمامة"},
             {{"30 pcs", "30 كيس", 1}},
             6,
             {{"Small", "صغير"}, {"Medium", "وسط"}, {"Large", "كبير"}}}}}}},
        {{"Personal Care", "العناية الشخصية"},
         {{{"Hair Care", "العناية بالشعر"},
           {{{"Shampoo", "شامبو"},
             {{"400 ml", "400 مل", 1}, {"700 ml", "700 مل", 1.6}},
             11,
             {{"Normal Hair", "للشعر العادي"},
              {"Dry Hair", "للشعر الجاف"},
              {"Anti-Dandruff", "ضد القشرة"}}},
            {{"Conditioner", "بلسم"}, {{"400 ml", "400 مل", 1}}, 11},
            {{"Hair Oil", "زيت شعر"}, {{"200 ml", "200 مل", 1}}, 9}}},
          {{"Oral Care", "العناية بالفم"},
           {{{"Toothpaste", "معجون أسنان"}, {{"100 ml", "100 مل", 1}}, 5},
            {{"Toothbrush", "فرشاة أسنان"},
             {{"1 pc", "حبة واحدة", 1}, {"2 pcs", "حبتان", 1.7}},
             4,
             {{"Soft", "ناعمة"}, {"Medium", "متوسطة"}, {"Hard", "خشنة"}}},
            {{"Mouthwash", "غسول فم"}, {{"500 ml", "500 مل", 1}}, 12}}},
          {{"Soap", "صابون"},
           {{{"Bath Soap", "صابون استحمام"},
             {{"125 g", "125 غ", 1}, {"4 pcs", "4 قطع", 3.5}},
             2,
             {{"Lavender", "لافندر"}, {"Rose", "ورد"}, {"Lemon", "ليمون"}}},
            {{"Hand Wash", "غسول يدين"}, {{"500 ml", "500 مل", 1}}, 7},
            {{"Shower Gel", "جل استحمام"}, {{"500 ml", "500 مل", 1}}, 10}}}}},
        {{"Snacks", "وجبات خفيفة"},
         {{{"Chips", "رقائق"},
           {{{"Potato Chips", "رقائق بطاطس"},
             {{"45 g", "45 غ", 1}, {"170 g", "170 غ", 3.2}},
             1,
             {{"Salted", "مملحة"}, {"Cheese", "بالجبنة"}, {"Chili", "بالفلفل الحار"}}},
            {{"Corn Chips", "رقائق ذرة"}, {{"150 g", "150 غ", 1}}, 4},
            {{"Popcorn", "فشار"}, {{"100 g", "100 غ", 1}}, 3}}},
          {{"Chocolate", "شوكولاتة"},
           {{{"Milk Chocolate", "شوكولاتة بالحليب"}, {{"100 g", "100 غ", 1}}, 4},
            {{"Dark Chocolate", "شوكولاتة داكنة"}, {{"100 g", "100 غ", 1}}, 5},
            {{"Wafer Bar", "ويفر"}, {{"40 g", "40 غ", 1}, {"12 pcs", "12 حبة", 10}}, 1}}},
          {{"Nuts", "مكسرات"},
           {{{"Mixed Nuts", "مكسرات مشكلة"}, {{"250 g", "250 غ", 1}, {"500 g", "500 غ", 1.9}}, 15},
            {{"Pistachios", "فستق حلبي"}, {{"250 g", "250 غ", 1}}, 22},
            {{"Almonds", "لوز"}, {{"250 g", "250 غ", 1}}, 18},
            {{"Cashews", "كاجو"}, {{"250 g", "250 غ", 1}}, 20}}}}},
    };
    return roots;
}

const QList<Text>& brandNames() {
    // The position in this list is a brand's key while seeding: seedBrands stores the ids in the
    // same order, and seedProducts uses one index for both the name and the id.
    static const QList<Text> brands{
        {"Desert Farms", "مزارع الصحراء"},
        {"Golden Palm", "النخلة الذهبية"},
        {"Blue Gulf", "الخليج الأزرق"},
        {"Oasis Foods", "أغذية الواحة"},
        {"Falcon", "الصقر"},
        {"Jasmine", "الياسمين"},
        {"Nile Valley", "وادي النيل"},
        {"Crescent", "الهلال"},
        {"Cedar", "الأرز"},
        {"Pearl", "اللؤلؤة"},
        {"Sahara Fresh", "صحارى الطازجة"},
        {"House Brand", "علامة المتجر"},
    };
    return brands;
}

// ---- The seed ----------------------------------------------------------

class DemoSeeder {
public:
    // The store is held by reference and has to outlive the seeder.
    DemoSeeder(RecordStore& records, const QDate& today)
        : m_records(records)
        , m_today(today) {}

    // The order follows the references. Units, brands, categories and suppliers must exist before
    // products, accounts before taxes, subscriptions and vouchers, products before the documents
    // that list them, and orders and purchases before the returns and vouchers built on them.
    // Since the steps also share one random engine, swapping two of them can change the data even
    // where no reference breaks.
    void run() {
        seedCurrencies();
        seedUnits();
        seedBrands();
        seedCategories();
        seedAccounts();
        seedTaxAndCostCenters();
        seedContacts();
        seedProducts();
        seedFixedAssets();
        seedSubscriptions();
        seedHumanResources();
        seedOrders();
        seedPurchasing();
        seedStockTakes();
        seedReturns();
        seedVouchers();
        seedDraftPurchaseInvoice();
        // Each contact's balance is the one its vouchers give, as its
        // statement counts it.
        settleContactBalances(m_records);
    }

private:
    // Returns the id of the new record, which callers keep when a later record has to point at it.
    qint64 add(const char* kind, const QJsonObject& data) {
        return m_records.create(QString::fromLatin1(kind), data);
    }

    // Counts back from the day given to the constructor and not from the clock, so a shop seeded
    // for the same day gets the same dates.
    QDate daysAgo(int days) const { return m_today.addDays(-days); }

    void seedCurrencies() {
        struct Currency {
            const char* code;
            const char* symbol;
            Text name;
            double rate;
            const char* country;
        };
        // The rate is the worth of one unit in riyals, such as 3.75 for a US dollar. The rate also
        // decides which currency is the base, so a second entry with exactly 1.0 would make two of
        // them.
        const QList<Currency> currencies{
            {"SAR", "ر.س", {"Saudi Riyal", "ريال سعودي"}, 1.0, "Saudi Arabia"},
            {"USD", "$", {"US Dollar", "دولار أمريكي"}, 3.75, "United States"},
            {"EUR", "€", {"Euro", "يورو"}, 4.05, "European Union"},
            {"AED", "د.إ", {"UAE Dirham", "درهم إماراتي"}, 1.02, "United Arab Emirates"},
        };
        for (const Currency& currency : currencies)
            add("currency",
                with(named(currency.name), {{"currency_code", currency.code},
                                            {"currency_symbol", QString::fromUtf8(currency.symbol)},
                                            {"exchange_rate", currency.rate},
                                            {"is_base", currency.rate == 1.0},
                                            {"decimal_places", 2},
                                            {"country", currency.country},
                                            {"status", 1}}));
    }

    void seedUnits() {
        struct Unit {
            Text name;
            const char* shortName;
        };
        const QList<Unit> units{
            {{"Piece", "قطعة"}, "pc"},    {{"Box", "علبة"}, "box"},
            {{"Carton", "كرتون"}, "ctn"}, {{"Kilogram", "كيلوغرام"}, "kg"},
            {{"Gram", "غرام"}, "g"},      {{"Litre", "لتر"}, "L"},
        };
        // Ids are kept under the short name, which is how the conversions below and productFields
        // ask for them. A short name that is not in the map would quietly give id 0.
        for (const Unit& unit : units)
            m_units.insert(unit.shortName,
                           add("unit", with(named(unit.name), {{"short_name", unit.shortName}})));
        // One to-unit equals `factor` from-units.
        const QList<std::tuple<const char*, const char*, double>> conversions{
            {"pc", "box", 12}, {"pc", "ctn", 48}, {"box", "ctn", 4}, {"g", "kg", 1000}};
        // The factors have to agree along each path: 12 pieces make a box and 4 boxes a carton,
        // which matches the 48 pieces given for a carton directly.
        for (const auto& [from, to, factor] : conversions)
            add("unit_conversion", {{"from_unit_id", m_units.value(from)},
                                    {"to_unit_id", m_units.value(to)},
                                    {"conversion_factor", factor}});
    }

    void seedBrands() {
        for (const Text& brand : brandNames())
            m_brands.append(add("brand", named(brand)));
    }

    void seedCategories() {
        int rootPosition = 0;
        // Subcategory ids go into one flat list in walking order. Groceries has four children, so
        // index 4 is Water, the first child of Beverages; seedProducts counts through the list the
        // same way.
        for (const RootCategory& root : catalogue()) {
            // A null parent marks a root category. Its id is needed before the children are
            // written, as each of them names it as parent.
            const qint64 rootId =
                add("category", with(named(root.name), {{"parent_id", QJsonValue()},
                                                        {"sort_order", ++rootPosition}}));
            // Starts again for each root, so the children of every category are numbered from 1.
            int childPosition = 0;
            for (const Subcategory& child : root.children)
                m_subcategories.append(
                    add("category", with(named(child.name), {{"parent_id", rootId},
                                                             {"sort_order", ++childPosition}})));
        }
    }

    // ---- Accounts --------------------------------------------------------

    qint64 account(const char* code, const Text& name, const char* type, qint64 parent,
                   const QJsonObject& more = {}) {
        // Assets and expenses grow on the debit side, the other types used here on the credit
        // side. The contact balances read this field to decide which side of a voucher line raises
        // an amount.
        const QString nature =
            QString::fromLatin1(type) == "asset" || QString::fromLatin1(type) == "expense"
                ? QStringLiteral("debit")
                : QStringLiteral("credit");
        // Read out of more because it also has to start current_balance: 25000 for the main cash
        // sets both fields. Without an opening balance both are 0.
        const double opening = more.value("opening_balance").toDouble();
        // The defaults are written first and more is laid over them, so a group account can turn
        // is_parent and is_system to true. A parent of 0 is stored as null, which marks a top
        // account.
        const qint64 id =
            add("account",
                with(with(named(name), {{"code", code},
                                        {"type", type},
                                        {"nature", nature},
                                        {"parent_id", parent ? QJsonValue(parent) : QJsonValue()},
                                        {"is_parent", false},
                                        {"is_system", false},
                                        {"reconcile", false},
                                        {"deprecated", false},
                                        {"opening_balance", opening},
                                        {"current_balance", opening},
                                        {"status", 1}}),
                     more));
        // Later steps know accounts by their code alone, so each code must be used once; a repeat
        // would replace the earlier id.
        m_accounts.insert(code, id);
        return id;
    }

    void seedAccounts() {
        // Marks the accounts that head others in the tree. In this seed no voucher line posts to
        // one of them.
        const QJsonObject group{{"is_parent", true}, {"is_system", true}};
        // Gives an account its default_for and sub_type. These two fields, and not the code or
        // name, are what the contact balances use to recognise receivables and payables.
        auto role = [](const char* role, const char* subType) {
            return QJsonObject{{"default_for", role}, {"sub_type", subType}, {"is_system", true}};
        };
        const qint64 assets = account("1", {"Assets", "الأصول"}, "asset", 0, group);
        const qint64 current =
            account("11", {"Current Assets", "الأصول المتداولة"}, "asset", assets, group);
        const qint64 cash = account("111", {"Cash", "النقدية"}, "asset", current, group);
        // The opening balances below add up on both sides: 525000 on the assets, counting the
        // depreciation as -24000, against 41000 + 450000 + 34000 of payables, capital and
        // earnings. Changing one of them needs a matching change on another to keep the books
        // even.
        account("1111", {"Main Cash", "الصندوق الرئيسي"}, "asset", cash,
                with(role("main_cash", "asset_cash"), {{"opening_balance", 25000}}));
        account("1112", {"Petty Cash", "صندوق المصروفات النثرية"}, "asset", cash,
                with(role("petty_cash", "asset_cash"), {{"opening_balance", 2000}}));
        const qint64 banks = account("112", {"Banks", "البنوك"}, "asset", current, group);
        account("1121", {"Main Bank Account", "الحساب البنكي الرئيسي"}, "asset", banks,
                with(role("main_bank", "asset_bank"),
                     {{"opening_balance", 180000}, {"reconcile", true}}));
        account(
            "1122", {"Savings Account", "حساب التوفير"}, "asset", banks,
            with(role("bank", "asset_bank"), {{"opening_balance", 60000}, {"reconcile", true}}));
        // Lines on this account move a customer's balance: a debit raises it and a credit lowers
        // it.
        account("113", {"Accounts Receivable", "الذمم المدينة"}, "asset", current,
                with(role("accounts_receivable", "asset_receivable"), {{"reconcile", true}}));
        account("114", {"Inventory", "المخزون"}, "asset", current,
                with(role("inventory", "asset_inventory"), {{"opening_balance", 95000}}));
        account("115", {"Prepaid Rent", "إيجار مدفوع مقدماً"}, "asset", current,
                {{"sub_type", "asset_prepaid"}, {"opening_balance", 12000}});
        const qint64 fixed =
            account("12", {"Fixed Assets", "الأصول الثابتة"}, "asset", assets, group);
        // The openings of these three accounts equal the purchase prices in seedFixedAssets: 38000
        // of furniture, 14500 + 27500 + 10000 = 52000 of equipment and 85000 for the van.
        account("121", {"Furniture & Shelving", "الأثاث والأرفف"}, "asset", fixed,
                {{"sub_type", "asset_fixed"}, {"opening_balance", 38000}});
        account("122", {"Equipment", "المعدات"}, "asset", fixed,
                {{"sub_type", "asset_fixed"}, {"opening_balance", 52000}});
        account("123", {"Vehicles", "المركبات"}, "asset", fixed,
                {{"sub_type", "asset_fixed"}, {"opening_balance", 85000}});
        // Kept as an asset, so its nature is debit, and the negative opening balance takes its
        // amount off the fixed assets above.
        account("129", {"Accumulated Depreciation", "مجمع الإهلاك"}, "asset", fixed,
                {{"sub_type", "asset_fixed"}, {"opening_balance", -24000}});
        account("16", {"VAT Input", "ضريبة القيمة المضافة - مدخلات"}, "asset", assets,
                role("vat_input", "asset_current_other"));

        const qint64 liabilities = account("2", {"Liabilities", "الخصوم"}, "liability", 0, group);
        const qint64 currentLiabilities = account("21", {"Current Liabilities", "الخصوم المتداولة"},
                                                  "liability", liabilities, group);
        // The suppliers' counterpart of account 113: being of credit nature, it raises a
        // supplier's balance on a credit and lowers it on a debit.
        account("211", {"Accounts Payable", "الذمم الدائنة"}, "liability", currentLiabilities,
                with(role("accounts_payable", "liability_payable"),
                     {{"opening_balance", 41000}, {"reconcile", true}}));
        account("212", {"VAT Output", "ضريبة القيمة المضافة - مخرجات"}, "liability",
                currentLiabilities, {{"sub_type", "liability_tax_payable"}, {"is_system", true}});
        account("213", {"Salaries Payable", "رواتب مستحقة"}, "liability", currentLiabilities,
                {{"sub_type", "liability_current_other"}});

        const qint64 equity = account("3", {"Equity", "حقوق الملكية"}, "equity", 0, group);
        account("31", {"Owner's Capital", "رأس المال"}, "equity", equity,
                with(role("capital", "equity_capital"), {{"opening_balance", 450000}}));
        account("32", {"Retained Earnings", "الأرباح المحتجزة"}, "equity", equity,
                {{"opening_balance", 34000}});

        const qint64 revenue = account("4", {"Revenue", "الإيرادات"}, "revenue", 0, group);
        account("41", {"Sales Revenue", "إيرادات المبيعات"}, "revenue", revenue,
                role("sales_revenue", "revenue_sales"));
        account("42", {"Delivery Revenue", "إيرادات التوصيل"}, "revenue", revenue);
        account("43", {"Sales Returns", "مردودات المبيعات"}, "revenue", revenue,
                {{"is_system", true}});

        const qint64 expenses = account("5", {"Expenses", "المصروفات"}, "expense", 0, group);
        account("51", {"Cost of Goods Sold", "تكلفة البضاعة المباعة"}, "expense", expenses,
                {{"is_system", true}});
        account("52", {"Salaries & Wages", "الرواتب والأجور"}, "expense", expenses);
        account("53", {"Rent", "الإيجار"}, "expense", expenses);
        account("54", {"Electricity & Water", "الكهرباء والمياه"}, "expense", expenses);
        account("55", {"Depreciation", "الإهلاك"}, "expense", expenses);
        account("56", {"Purchase Returns", "مردودات المشتريات"}, "expense", expenses,
                {{"is_system", true}});
    }

    void seedTaxAndCostCenters() {
        // The rate of 15 is repeated as a plain number elsewhere: as tax on products and variants,
        // and as 0.15 or 1.15 in orders, purchases and returns. A new rate has to be changed in
        // each of those places. One entry is marked as the default.
        const QList<std::tuple<const char*, double, bool, const char*>> taxes{
            {"VAT 15%", 15, true, "all"},
            {"Zero-rated 0%", 0, false, "products"},
            {"Exempt", 0, false, "services"}};
        for (const auto& [name, rate, isDefault, scope] : taxes)
            add("tax_configuration", {{"name", name},
                                      {"type", "vat"},
                                      {"rate", rate},
                                      {"scope", scope},
                                      {"is_default", isDefault},
                                      {"is_active", true},
                                      {"is_inclusive", false},
                                      {"output_account_id", m_accounts.value("212")},
                                      {"input_account_id", m_accounts.value("16")}});
        // Its id is kept because the warehouse below is placed under this branch; the other
        // centres have no parent.
        const qint64 main = add(
            "cost_center",
            with(named({"Main Branch", "الفرع الرئيسي"}),
                 {{"code", "CC-01"}, {"type", "branch"}, {"is_active", true}, {"sort_order", 1}}));
        add("cost_center",
            with(named({"Olaya Branch", "فرع العليا"}),
                 {{"code", "CC-02"}, {"type", "branch"}, {"is_active", true}, {"sort_order", 2}}));
        add("cost_center",
            with(named({"Online Store", "المتجر الإلكتروني"}), {{"code", "CC-03"},
                                                                {"type", "cost_center"},
                                                                {"is_active", true},
                                                                {"sort_order", 3}}));
        add("cost_center", with(named({"Warehouse", "المستودع"}), {{"code", "CC-01-W"},
                                                                   {"type", "cost_center"},
                                                                   {"parent_id", main},
                                                                   {"is_active", true},
                                                                   {"sort_order", 4}}));
    }

    // ---- Contacts --------------------------------------------------------

    QString phone() { return QStringLiteral("+9665%1").arg(m_random.between(10000000, 99999999)); }

    void seedContacts() {
        const QList<Text> districts{{"Al Olaya, Riyadh", "العليا، الرياض"},
                                    {"Al Malqa, Riyadh", "الملقا، الرياض"},
                                    {"Al Rawdah, Riyadh", "الروضة، الرياض"},
                                    {"Al Nakheel, Riyadh", "النخيل، الرياض"},
                                    {"Al Sulimaniyah, Riyadh", "السليمانية، الرياض"},
                                    {"Al Yasmin, Riyadh", "الياسمين، الرياض"}};
        m_walkIn = add("contact", {{"name", "Walk-in Customer"},
                                   {"name_ar", "عميل نقدي"},
                                   {"type", "customer"},
                                   {"is_customer", true},
                                   {"is_supplier", false},
                                   {"is_employee", false},
                                   {"balance", 0}});
        // The two name lists are drawn from separately, so sixteen first names and nine last names
        // allow 144 pairs. Nothing stops a pair from coming up twice, and such customers are still
        // separate records.
        const QList<Text> firstNames{
            {"Mohammed", "محمد"}, {"Abdullah", "عبدالله"}, {"Fahad", "فهد"},  {"Khalid", "خالد"},
            {"Sultan", "سلطان"},  {"Nora", "نورة"},        {"Sara", "سارة"},  {"Reem", "ريم"},
            {"Huda", "هدى"},      {"Faisal", "فيصل"},      {"Layla", "ليلى"}, {"Yousef", "يوسف"},
            {"Aisha", "عائشة"},   {"Omar", "عمر"},         {"Mona", "منى"},   {"Turki", "تركي"}};
        const QList<Text> lastNames{
            {"Al-Qahtani", "القحطاني"}, {"Al-Otaibi", "العتيبي"},   {"Al-Harbi", "الحربي"},
            {"Al-Shehri", "الشهري"},    {"Al-Zahrani", "الزهراني"}, {"Al-Dossari", "الدوسري"},
            {"Al-Ghamdi", "الغامدي"},   {"Al-Mutairi", "المطيري"},  {"Al-Subaie", "السبيعي"}};
        // The balance drawn for a customer is a starting value. The last step of run() replaces it
        // with the one the vouchers give, but its draws still count, as removing them would shift
        // all later choices.
        for (int i = 0; i < 36; ++i) {
            const Text& first = m_random.pick(firstNames);
            const Text& last = m_random.pick(lastNames);
            const Text& district = m_random.pick(districts);
            // Half the customers are known by their Arabic name, half by their English one.
            QJsonObject customer{{"name", first.english() + " " + last.english()},
                                 {"phone", phone()},
                                 {"address", district.english()},
                                 {"type", "customer"},
                                 {"is_customer", true},
                                 {"is_supplier", false},
                                 {"is_employee", false},
                                 {"balance", m_random.chance(30) ? m_random.amount(20, 900) : 0.0}};
            if (i % 2 == 0)
                customer.insert("name_ar", first.arabic() + " " + last.arabic());
            // The name is put in lower case before the prefix is taken off, because remove()
            // compares case and looks for a small "al-".
            if (m_random.chance(50))
                customer.insert("email", QStringLiteral("%1.%2@example.com")
                                             .arg(first.english().toLower(),
                                                  last.english().toLower().remove("al-")));
            // These 36 come first in the list and the businesses added further down come after
            // them. seedVouchers counts on the front of the list and seedSubscriptions on its end.
            m_customers.append(add("contact", customer));
        }
        const QList<Text> companies{{"Gulf Trading Co.", "شركة الخليج التجارية"},
                                    {"Al Noor Food Distribution", "النور لتوزيع الأغذية"},
                                    {"Riyadh Wholesale Market", "سوق الرياض للجملة"},
                                    {"Fresh Dairy Supply", "توريدات الألبان الطازجة"},
                                    {"Najd Household Supplies", "نجد للمستلزمات المنزلية"},
                                    {"Eastern Beverages Ltd.", "المشروبات الشرقية المحدودة"},
                                    {"Qassim Dates & Grains", "القصيم للتمور والحبوب"},
                                    {"Hijaz Paper Products", "الحجاز للمنتجات الورقية"},
                                    {"Red Sea Spices", "بهارات البحر الأحمر"},
                                    {"Modern Bakery Supplies", "مستلزمات المخابز الحديثة"}};
        // The tax number is a 3 followed by two draws of seven digits, fifteen digits in all. It
        // is drawn in two halves because fourteen digits at once would not fit the int that
        // between() works with. The mail name is the first word of the company, which differs for
        // each entry here.
        for (const Text& company : companies)
            m_suppliers.append(
                add("contact",
                    with(named(company),
                         {{"phone", phone()},
                          {"email", QStringLiteral("orders@%1.example.com")
                                        .arg(company.english().section(' ', 0, 0).toLower())},
                          {"address", m_random.pick(districts).english()},
                          {"type", "supplier"},
                          {"is_customer", false},
                          {"is_supplier", true},
                          {"is_employee", false},
                          {"balance", m_random.amount(0, 15000)},
                          {"tax_number", QStringLiteral("3%1%2")
                                             .arg(m_random.between(1000000, 9999999))
                                             .arg(m_random.between(1000000, 9999999))}})));
        // A few businesses buy on account.
        for (const Text& company : QList<Text>{{"Al Waha Restaurant", "مطعم الواحة"},
                                               {"Bright Minds School", "مدارس العقول المشرقة"},
                                               {"Sky Tower Offices", "مكاتب برج السماء"}})
            m_customers.append(
                add("contact", with(named(company),
                                    {{"phone", phone()},
                                     {"type", "customer"},
                                     {"is_customer", true},
                                     {"is_supplier", false},
                                     {"is_employee", false},
                                     {"balance", m_random.amount(500, 6000)},
                                     {"tax_number", QStringLiteral("31%1").arg(m_random.between(
                                                        100000000, 999999999))}})));
        // The eight people match the eight salaries in seedHumanResources by position, so a new
        // person here needs a salary there.
        const QList<Text> staff{{"Ahmed Saleh", "أحمد صالح"},    {"Rashid Karim", "راشد كريم"},
                                {"Imran Hussain", "عمران حسين"}, {"Nadia Farouk", "نادية فاروق"},
                                {"Bilal Ahmed", "بلال أحمد"},    {"Hassan Ali", "حسن علي"},
                                {"Samir Yacoub", "سمير يعقوب"},  {"Joseph Thomas", "جوزيف توماس"}};
        for (const Text& person : staff)
            m_employees.append(add("contact", with(named(person), {{"phone", phone()},
                                                                   {"type", "employee"},
                                                                   {"is_customer", false},
                                                                   {"is_supplier", false},
                                                                   {"is_employee", true},
                                                                   {"balance", 0}})));
    }

    // ---- Products --------------------------------------------------------

    QJsonObject productFields(const Item& item, const Size& size, const Text& brand, qint64 brandId,
                              qint64 categoryId) {
        // The base cost is scaled by the size and then by a draw of 90 to 115 percent. For the 5
        // kg rice 7.5 * 4.6 is 34.5, and a draw of 100 leaves it at that.
        const double cost =
            roundToQuarter(item.basePrice * size.factor * m_random.between(90, 115) / 100.0);
        // A margin of 18 to 45 percent on the rounded cost: 34.5 at 130 percent is 44.85, stored
        // as 44.75. Rounding can swallow the margin of a very cheap item, as 0.5 at 118 percent
        // falls back to 0.5, so the selling price is held at least a quarter above cost.
        const double price = roundToQuarter(cost * m_random.between(118, 145) / 100.0);
        // About one product in eight gets 0 to 6 pieces and the others 12 to 240. With reorder
        // levels of 0, 5, 10 or 20, some of the stock falls below its level and some does not.
        const bool lowStock = m_random.chance(12);
        // Adding 100000000 to the running number keeps it at nine digits, which with the 628 in
        // front makes the twelve that ean13 expects. The draws inside the braces run from top to
        // bottom, so moving a field that holds one changes the data.
        QJsonObject product{
            {"name", QStringLiteral("%1 %2 %3")
                         .arg(brand.english(), item.name.english(), QString::fromUtf8(size.en))},
            {"name_ar", QStringLiteral("%1 %2 %3")
                            .arg(item.name.arabic(), brand.arabic(), QString::fromUtf8(size.ar))},
            {"code", ean13(QStringLiteral("628%1").arg(++m_codeSequence + 100000000, 9, 10,
                                                       QLatin1Char('0')))},
            {"selling_price", std::max(price, cost + 0.25)},
            {"purchase_price", std::max(cost, 0.25)},
            {"quantity", lowStock ? m_random.between(0, 6) : m_random.between(12, 240)},
            {"tax", 15},
            {"discount", 0},
            {"discount_type", "flat"},
            {"category_id", categoryId},
            {"brand_id", brandId},
            {"unit_id", m_units.value("pc")},
            {"supplier_id", m_random.pick(m_suppliers)},
            {"item_type", "product"},
            {"reorder_level", m_random.pick(QList<int>{0, 5, 10, 20})},
            {"multi_unit_enabled", false},
            {"has_variants", !item.variants.isEmpty()},
        };
        // Both fields carry the same number. It is copied from the finished object, because
        // building it a second time would move the sequence on.
        product.insert("product_code", product.value("code"));
        if (soldByTheBox(item, size)) {
            // Enough for a carton, drawn without another random number so
            // that the rest of the shop stays as the seed makes it.
            product.insert("multi_unit_enabled", true);
            // 96 pieces are two cartons or eight boxes, so even a product drawn with no stock can
            // be sold by either.
            product.insert("quantity", product.value("quantity").toInt() + 96);
        }
        // One product in ten is discounted. The percentage is drawn just for those, and the type
        // has to change with it, since 10 left as "flat" would mean an amount.
        if (m_random.chance(10)) {
            product.insert("discount", m_random.pick(QList<int>{5, 10, 15}));
            product.insert("discount_type", "percent");
        }
        if (item.perishable) {
            // With dates 2 to 45 days ahead and an alert of 7 days, a draw of 5 is already inside
            // the alert and a draw of 30 is not yet.
            product.insert("expiry_date", dateText(m_today.addDays(m_random.between(2, 45))));
            product.insert("expiry_alert_days", 7);
        }
        return product;
    }

    void seedProducts() {
        int subcategory = 0;
        for (const RootCategory& root : catalogue()) {
            for (const Subcategory& child : root.children) {
                // Steps through the flat list that seedCategories filled. The counter must move
                // once for each subcategory, even one without items, or the products after it
                // would land in the wrong category.
                const qint64 categoryId = m_subcategories.at(subcategory++);
                for (const Item& item : child.items) {
                    // Each item is carried by two or three brands.
                    const int count = static_cast<int>(m_brands.size());
                    // Taken from the number of stored brands, which equals the length of
                    // brandNames(), so the index fits both lists.
                    const int first = m_random.between(0, count - 1);
                    // The second brand lies 1 to 4 places after the first, wrapping at the end:
                    // from 10, a step of 3 gives 13 % 12 = 1.
                    QList<int> brands{first, (first + m_random.between(1, 4)) % count};
                    // A third brand moves another 1 to 4 places on, so it is 2 to 8 places from
                    // the first. With twelve brands it cannot come round to the first again; with
                    // eight or fewer it could.
                    if (m_random.chance(35))
                        brands.append((brands.last() + m_random.between(1, 4)) % count);
                    // Each brand carries each size as a product of its own, so an item with two
                    // brands and three sizes becomes six products. Options do not multiply
                    // products; they become variants.
                    for (const int brand : brands)
                        for (const Size& size : item.sizes)
                            addProduct(item, size, brandNames().at(brand), m_brands.at(brand),
                                       categoryId);
                }
            }
        }
        // Services are not put into m_products, so the random orders, purchases and stock takes
        // cannot draw one. They also carry no stock, category or supplier.
        const QList<std::tuple<Text, double>> services{{{"Home Delivery", "توصيل منزلي"}, 15},
                                                       {{"Gift Wrapping", "تغليف هدايا"}, 10},
                                                       {{"Express Delivery", "توصيل سريع"}, 25}};
        for (const auto& [name, price] : services)
            add("product",
                with(named(name), {{"code", QStringLiteral("SRV-%1").arg(++m_codeSequence)},
                                   {"selling_price", price},
                                   {"purchase_price", 0},
                                   {"quantity", 0},
                                   {"tax", 15},
                                   {"discount", 0},
                                   {"discount_type", "flat"},
                                   {"item_type", "service"},
                                   {"reorder_level", 0},
                                   {"multi_unit_enabled", false},
                                   {"has_variants", false}}));
    }

    void addProduct(const Item& item, const Size& size, const Text& brand, qint64 brandId,
                    qint64 categoryId) {
        // Built once and used three times: for the record, for the copy that later documents read,
        // and for the prices of the variants.
        const QJsonObject fields = productFields(item, size, brand, brandId, categoryId);
        const qint64 id = add("product", fields);
        m_products.append({id, fields});
        // Read as order + 1 in the variant's code and raised at its sort position. The fields are
        // evaluated in order, so the first option gets "-1" and position 1; placing sort_order
        // above the code would put them out of step.
        int order = 0;
        for (const Text& option : item.variants) {
            // Prices are the product's own and the stock is drawn for each option. The barcode
            // starts with 629 where products use 628, and both take their number from the same
            // sequence, so no two codes meet.
            const QJsonObject variant{
                {"product_id", id},
                {"name", option.english()},
                {"name_ar", option.arabic()},
                {"product_code",
                 QStringLiteral("%1-%2").arg(fields.value("code").toString()).arg(order + 1)},
                {"barcode", ean13(QStringLiteral("629%1").arg(++m_codeSequence + 100000000, 9, 10,
                                                              QLatin1Char('0')))},
                {"selling_price", fields.value("selling_price")},
                {"purchase_price", fields.value("purchase_price")},
                {"tax", 15},
                {"discount", 0},
                {"discount_type", "flat"},
                {"quantity", m_random.between(0, 60)},
                {"reorder_level", 5},
                {"variant_attributes", QJsonObject{{"option", option.english()}}},
                {"status", 1},
                {"sort_order", ++order},
            };
            m_variants.append({add("product_variant", variant), variant});
        }
    }

    // A created record's id with the fields later steps need. The data is a copy made while
    // seeding, so it does not follow changes made to the stored record afterwards.
    struct Seeded {
        qint64 id;
        QJsonObject data;
    };

    // ---- Other master data -----------------------------------------------

    void seedFixedAssets() {
        struct Asset {
            Text name;
            const char* code;
            const char* category;
            double price;
            int months;
            int ageMonths;
            const char* location;
        };
        // Each asset must be younger than its useful life, as all five are. An older one would be
        // written down by more than its price and end with a negative value.
        const QList<Asset> assets{
            {{"Store Shelving Units", "وحدات أرفف المتجر"},
             "FA-001",
             "Furniture",
             38000,
             120,
             26,
             "Main Branch"},
            {{"POS Terminals (3)", "أجهزة نقاط البيع (3)"},
             "FA-002",
             "Equipment",
             14500,
             60,
             18,
             "Main Branch"},
            {{"Delivery Van", "شاحنة توصيل"}, "FA-003", "Vehicles", 85000, 96, 30, "Warehouse"},
            {{"Cold Storage Fridge", "ثلاجة تخزين مبرد"},
             "FA-004",
             "Equipment",
             27500,
             84,
             12,
             "Warehouse"},
            {{"Air Conditioning", "أجهزة التكييف"},
             "FA-005",
             "Equipment",
             10000,
             60,
             40,
             "Olaya Branch"}};
        for (const Asset& asset : assets) {
            // Spreads the price evenly over the months: the van loses 85000 / 96 for each of 30
            // months, 26562.5 in all, and stands at 58437.5. The price is a double, so the
            // division keeps its fraction.
            const double depreciation = roundCents(asset.price / asset.months * asset.ageMonths);
            add("fixed_asset",
                with(named(asset.name),
                     {{"asset_code", asset.code},
                      {"category", asset.category},
                      {"purchase_date", dateText(m_today.addMonths(-asset.ageMonths))},
                      {"purchase_price", asset.price},
                      {"salvage_value", roundCents(asset.price * 0.1)},
                      {"useful_life_months", asset.months},
                      {"depreciation_method", "straight_line"},
                      {"current_value", asset.price - depreciation},
                      {"accumulated_depreciation", depreciation},
                      {"status", "active"},
                      {"location", asset.location}}));
        }
    }

    void seedSubscriptions() {
        // The type ids are kept for the plans below. Revenue accounts are found by code, so the
        // accounts must be seeded first, and their ids are stored here as text and not as numbers.
        const qint64 delivery =
            add("subscription_type",
                with(named({"Monthly Delivery Plan", "خطة التوصيل الشهرية"}),
                     {{"description", "Free home delivery of every order for a month"},
                      {"default_amount", 49.0},
                      {"default_billing_cycle", "monthly"},
                      {"default_cycle_days", 30},
                      {"revenue_account_id", QString::number(m_accounts.value("42"))},
                      {"is_active", true},
                      {"sort_order", 1}}));
        const qint64 corporate =
            add("subscription_type",
                with(named({"Office Supply Plan", "خطة توريد المكاتب"}),
                     {{"description", "Weekly restocking of office pantry supplies"},
                      {"default_amount", 1500.0},
                      {"default_billing_cycle", "monthly"},
                      {"default_cycle_days", 30},
                      {"custom_fields_schema",
                       QJsonObject{{"floor", "text"}, {"contact_person", "text"}}},
                      {"revenue_account_id", QString::number(m_accounts.value("41"))},
                      {"is_active", true},
                      {"sort_order", 2}}));
        const qint64 membership =
            add("subscription_type", with(named({"Annual Membership", "العضوية السنوية"}),
                                          {{"description", "5% off every purchase for a year"},
                                           {"default_amount", 199.0},
                                           {"default_billing_cycle", "yearly"},
                                           {"default_cycle_days", 365},
                                           {"is_active", true},
                                           {"sort_order", 3}}));
        // Amounts are given per plan and may differ from the type's default, as the second
        // corporate plan does with 1350 against 1500.
        const QList<std::tuple<qint64, double, const char*, int>> plans{
            {delivery, 49, "monthly", 30},    {delivery, 49, "monthly", 30},
            {corporate, 1500, "monthly", 30}, {corporate, 1350, "monthly", 30},
            {membership, 199, "yearly", 365}, {membership, 199, "yearly", 365}};
        int number = 0;
        for (const auto& [type, amount, cycle, days] : plans) {
            // At 20 to 120 days of age a monthly plan has between one and five invoices, while a
            // yearly one is still in its first cycle.
            const QDate start = daysAgo(m_random.between(20, 120));
            // Counts back from the end of the list, so the businesses, which were added last, come
            // first. number still holds the count of earlier plans here, as it is raised further
            // down; with 39 customers the first plan takes index 38.
            const qint64 customer =
                m_customers.at(static_cast<int>(m_customers.size()) - 1 - number);
            // Whole cycles are counted by integer division. A monthly plan of 49 that started 70
            // days ago has 70 / 30 = 2 full cycles: three are billed for 147, two are paid for 98,
            // and the next billing falls on day 90, 20 days ahead.
            QJsonObject subscription{
                {"subscription_number",
                 QStringLiteral("SUB-%1").arg(++number, 4, 10, QLatin1Char('0'))},
                {"subscription_type_id", type},
                {"contact_id", customer},
                {"amount", amount},
                {"billing_cycle", cycle},
                {"cycle_days", days},
                {"start_date", dateText(start)},
                {"next_billing_date",
                 dateText(start.addDays(days * (1 + start.daysTo(m_today) / days)))},
                {"status", "active"},
                {"auto_renew", number % 2 == 1},
                {"total_billed", amount * (1 + start.daysTo(m_today) / days)},
                {"total_paid", amount * (start.daysTo(m_today) / days)}};
            // The two keys are those the corporate type declares in custom_fields_schema, so a
            // field renamed there has to be renamed here as well.
            if (type == corporate)
                subscription.insert("custom_fields",
                                    QJsonObject{{"floor", QString::number(number + 2)},
                                                {"contact_person", "Reception"}});
            const qint64 id = add("customer_subscription", subscription);
            // Writes an invoice for each cycle begun so far, the same count that total_billed
            // uses. The comparison includes the last cycle, so a plan still in its first one gets
            // an invoice too.
            for (int cycleIndex = 0; cycleIndex <= start.daysTo(m_today) / days; ++cycleIndex) {
                const QDate billing = start.addDays(days * cycleIndex);
                // A cycle counts as paid once it has fully passed. For the plan of 70 days the
                // bills are 70, 40 and 10 days old, so two are paid and one is pending, in step
                // with total_paid above.
                const bool paid = billing.daysTo(m_today) >= days;
                QJsonObject invoice{{"invoice_number",
                                     QStringLiteral("SINV-%1-%2").arg(number).arg(cycleIndex + 1)},
                                    {"subscription_id", id},
                                    {"billing_date", dateText(billing)},
                                    {"due_date", dateText(billing.addDays(7))},
                                    {"amount", amount},
                                    {"status", paid ? "paid" : "pending"}};
                // A paid bill is at least one cycle old, so a payment three days after billing
                // lies in the past and before the due date on day seven. Pending bills carry no
                // payment time.
                if (paid)
                    invoice.insert("paid_at", dateTimeText(billing.addDays(3), 11, 0));
                add("subscription_invoice", invoice);
            }
        }
    }

    void seedHumanResources() {
        // One salary for each employee by position. at() needs the entry to exist, so this list
        // may not be shorter than the staff.
        const QList<double> salaries{6500, 5200, 4800, 4500, 4200, 4000, 3800, 3600};
        // The first, fourth and seventh employee have a standing deduction of 150. The payroll
        // below repeats this rule and the 25 percent allowance, so a change here belongs there as
        // well.
        for (int i = 0; i < m_employees.size(); ++i)
            add("employee_salary", {{"admin_id", m_employees.at(i)},
                                    {"basic_salary", salaries.at(i)},
                                    {"allowances", roundCents(salaries.at(i) * 0.25)},
                                    {"deductions", i % 3 == 0 ? 150.0 : 0.0},
                                    {"payment_frequency", "monthly"},
                                    {"status", "active"}});
        // Covers fourteen days in a row ending today, from the oldest to the newest. Such a span
        // holds two Fridays, so attendance is written for twelve days.
        for (int day = 13; day >= 0; --day) {
            const QDate date = daysAgo(day);
            if (date.dayOfWeek() == 5) // Friday: the shop is closed
                continue;
            for (const qint64 employee : m_employees) {
                const int roll = m_random.between(1, 100);
                // Of the hundred values, 1 to 6 are absent, 7 to 14 late and the remaining 86
                // present. The order of the tests matters, as an absent roll would pass the test
                // for late too.
                const QString status = roll <= 6 ? "absent" : roll <= 14 ? "late" : "present";
                QJsonObject attendance{
                    {"admin_id", employee}, {"date", dateText(date)}, {"status", status}};
                if (status != QLatin1String("absent")) {
                    // Counted from 08:00: a late arrival comes 20 to 70 minutes after it and a
                    // punctual one at most 10, so the times always bear out the status.
                    const int startMinute = status == QLatin1String("late")
                                                ? m_random.between(20, 70)
                                                : m_random.between(0, 10);
                    const QTime in = QTime(8, 0).addSecs(startMinute * 60);
                    const QTime out = QTime(17, 0).addSecs(m_random.between(0, 45) * 60);
                    attendance.insert("check_in", in.toString("HH:mm"));
                    attendance.insert("check_out", out.toString("HH:mm"));
                    // Dividing by 3600.0 keeps part hours: from 08:30 to 17:15 is 31500 seconds,
                    // stored as 8.75.
                    attendance.insert("hours_worked", roundCents(in.secsTo(out) / 3600.0));
                } else {
                    // An absent day has no check-in or check-out fields at all, and takes no
                    // further draws from the engine.
                    attendance.insert("hours_worked", 0);
                    attendance.insert("notes", "Sick leave");
                }
                add("attendance", attendance);
            }
        }
        // Runs for the last two months, the older one first: that one is paid, the newer is
        // approved with its items still pending.
        for (int monthsBack = 2; monthsBack >= 1; --monthsBack) {
            // Just the year and month of this date are used, so it does not matter that addMonths
            // moves a day such as the 31st to the end of a shorter month.
            const QDate period = m_today.addMonths(-monthsBack);
            QJsonArray items;
            double total = 0;
            for (int i = 0; i < m_employees.size(); ++i) {
                const double base = salaries.at(i);
                const double allowances = roundCents(base * 0.25);
                const int absent = m_random.between(0, 2);
                // Each absent day costs a thirtieth of the base. For 6500 and two days that is
                // 433.33, and with the standing 150 it makes 583.33; with allowances of 1625 the
                // net is 7541.67.
                const double deductions = roundCents(base / 30 * absent) + (i % 3 == 0 ? 150 : 0);
                const double net = base + allowances - deductions;
                total += net;
                // The item's id joins year, month and position, so an employee has a different one
                // in each month. The days worked and absent add up to 26.
                items.append(QJsonObject{
                    {"id", QStringLiteral("%1%2").arg(period.toString("yyyyMM")).arg(i + 1)},
                    {"admin_id", m_employees.at(i)},
                    {"basic_salary", base},
                    {"allowances", allowances},
                    {"deductions", deductions},
                    {"net_salary", net},
                    {"days_worked", 26 - absent},
                    {"days_absent", absent},
                    {"status", monthsBack == 2 ? "paid" : "pending"}});
            }
            // The month is padded to two digits in the reference but stored as a plain number in
            // its own field. The total is the sum of the net salaries, rounded once at the end.
            add("payroll", {{"reference", QStringLiteral("PAY-%1-%2")
                                              .arg(period.year())
                                              .arg(period.month(), 2, 10, QLatin1Char('0'))},
                            {"month", period.month()},
                            {"year", period.year()},
                            {"status", monthsBack == 2 ? "paid" : "approved"},
                            {"total_amount", roundCents(total)},
                            {"items", items}});
        }
    }

    // ---- Documents -------------------------------------------------------

    const Seeded& randomProduct() {
        // Needs seedProducts to have run, as an empty list leaves nothing to draw from. The
        // reference points into the list and holds while nothing more is added to it.
        return m_products.at(m_random.between(0, static_cast<int>(m_products.size()) - 1));
    }

    void seedOrders() {
        // Repeating a method sets its weight: three of the six entries are cash, two are card and
        // one is a bank transfer.
        const QList<QString> methods{"cash", "cash", "cash", "card", "card", "bank_transfer"};
        for (int i = 0; i < 24; ++i) {
            // Moves from 30 days ago towards today, unevenly: orders 0 to 4 fall 30, 28, 27, 27
            // and 25 days back, so some days have two orders and some none. The last one, order
            // 23, is 6 days old.
            const QDate date = daysAgo(29 - i - (i % 3 == 0 ? 0 : 1) + 1);
            QJsonArray details;
            double total = 0;
            double tax = 0;
            // At least one line, which seedReturns counts on when it takes the first line of an
            // order. The number is drawn once, before the loop.
            const int lines = m_random.between(1, 5);
            for (int line = 0; line < lines; ++line) {
                const Seeded& product = randomProduct();
                const double quantity = m_random.between(1, 4);
                const double price = product.data.value("selling_price").toDouble();
                // Tax is rounded on each line and not on the order: three pieces at 10 make 30
                // with a tax of 4.5.
                const double lineTax = roundCents(price * quantity * 0.15);
                details.append(QJsonObject{{"product_id", product.id},
                                           {"name", product.data.value("name")},
                                           {"quantity", quantity},
                                           {"base_price", price},
                                           {"cost_price", product.data.value("purchase_price")},
                                           {"total_tax", lineTax},
                                           {"total_discount", 0}});
                // The order's total includes the tax, 34.5 for that line, while the tax is summed
                // beside it for its own field.
                total += price * quantity + lineTax;
                tax += lineTax;
            }
            const bool walkIn = m_random.chance(55);
            // A walk-in order has a null customer and takes no draw from the customers. The null
            // is carried into a return made from such an order.
            const QJsonValue customer =
                walkIn ? QJsonValue() : QJsonValue(m_random.pick(m_customers));
            // Fixed by position so that later steps can avoid them: the returns use orders 2, 6,
            // 10 and 14 and the sale vouchers 0, 3, 6, 9, 12 and 15, all of them completed.
            const QString status = i == 23   ? "pending"
                                   : i == 21 ? "processing"
                                   : i == 7  ? "cancelled"
                                             : "completed";
            const qint64 id =
                add("order", {{"customer_id", customer},
                              {"order_total", roundCents(total)},
                              {"order_tax", roundCents(tax)},
                              {"discount", 0},
                              {"order_status", status},
                              {"payment_method", m_random.pick(methods)},
                              {"source", "pos"},
                              {"coupon_code", QJsonValue()},
                              {"order_coupon_discount_amount", 0},
                              {"paid_amount", roundCents(total)},
                              {"order_date", dateTimeText(date, m_random.between(6, 19),
                                                          m_random.between(0, 59))},
                              {"order_details", details}});
            // Keeps the date without its time, since the returns and vouchers parse it back as a
            // plain ISO date.
            m_orders.append({id,
                             {{"order_total", roundCents(total)},
                              {"order_details", details},
                              {"customer_id", customer},
                              {"date", dateText(date)}}});
        }
    }

    void seedPurchasing() {
        // One purchase order is made for each entry. The received ones stand first, so the
        // receipts and invoices numbered from i + 1 run 1 to 3 without a gap.
        // seedDraftPurchaseInvoice needs the draft at the end.
        const QList<QString> statuses{"received", "received", "received",
                                      "approved", "approved", "draft"};
        for (int i = 0; i < statuses.size(); ++i) {
            // Six orders go to the first six of ten suppliers; the remainder keeps the index in
            // range should the orders outnumber them.
            const qint64 supplier = m_suppliers.at(i % m_suppliers.size());
            // Six days apart, from 40 days ago for the first to 10 for the last.
            const QDate date = daysAgo(40 - i * 6);
            QJsonArray items;
            double total = 0;
            for (int line = 0; line < m_random.between(2, 5); ++line) {
                const Seeded& product = randomProduct();
                // Bought by the dozen, 24 to 120 pieces, which leaves room for the six that a
                // purchase return takes back.
                const double quantity = m_random.between(2, 10) * 12;
                const double price = product.data.value("purchase_price").toDouble();
                // The line total leaves the tax out: 48 pieces at 2.25 are 108, and the 16.2 of
                // tax stands in its own field. In orders and returns, by contrast, the total
                // includes it.
                const double lineTotal = roundCents(quantity * price);
                // Received goods count as fully delivered and fully invoiced; for the other
                // statuses both quantities are 0.
                const bool received = statuses.at(i) == QLatin1String("received");
                items.append(QJsonObject{{"product_id", product.id},
                                         {"product_name", product.data.value("name")},
                                         {"quantity", quantity},
                                         {"unit_price", price},
                                         {"tax", roundCents(lineTotal * 0.15)},
                                         {"discount", 0},
                                         {"total", lineTotal},
                                         {"received_quantity", received ? quantity : 0.0},
                                         {"qty_invoiced", received ? quantity : 0.0}});
                total += lineTotal;
            }
            const qint64 order =
                add("purchase_order",
                    {{"po_number", QStringLiteral("PO-%1").arg(i + 1, 4, 10, QLatin1Char('0'))},
                     {"supplier_id", supplier},
                     {"status", statuses.at(i)},
                     {"invoice_status", statuses.at(i) == QLatin1String("received") ? "yes" : "no"},
                     {"date", dateText(date)},
                     {"expected_date", dateText(date.addDays(5))},
                     {"notes", i == 0 ? QJsonValue("Monthly restock") : QJsonValue()},
                     {"total", roundCents(total)},
                     {"items", items}});
            // What follows is for received orders alone: a goods receipt, an invoice and an entry
            // in m_receivedOrders. Approved and draft orders end here.
            if (statuses.at(i) != QLatin1String("received"))
                continue;
            QJsonArray received;
            for (const auto& value : items) {
                const QJsonObject item = value.toObject();
                // The full quantity is taken in and none rejected. The batch number ends in the
                // line's position, counted from the lines already in the array, so the first line
                // gets 1.
                received.append(QJsonObject{{"product_id", item.value("product_id")},
                                            {"quantity_received", item.value("quantity")},
                                            {"quantity_rejected", 0},
                                            {"batch_number", QStringLiteral("B%1%2")
                                                                 .arg(date.toString("yyMMdd"))
                                                                 .arg(received.size() + 1)}});
            }
            add("goods_received_note",
                {{"grn_number", QStringLiteral("GRN-%1").arg(i + 1, 4, 10, QLatin1Char('0'))},
                 {"purchase_order_id", order},
                 {"supplier_id", supplier},
                 {"status", "completed"},
                 {"received_date", dateText(date.addDays(4))},
                 {"items", received}});
            // Dated four days after the order, like the receipt. The purchase total has no tax, so
            // 1.15 adds it: goods of 108 make an invoice of 124.2.
            add("purchase_invoice",
                {{"invoice_number", QStringLiteral("PINV-%1").arg(i + 1, 4, 10, QLatin1Char('0'))},
                 {"purchase_order_id", order},
                 {"supplier_id", supplier},
                 {"invoice_date", dateText(date.addDays(4))},
                 {"total_amount", roundCents(total * 1.15)},
                 {"status", i == 0 ? "paid" : "unpaid"}});
            // The first invoice is the one marked paid, so this payment has to carry the same
            // amount. It is dated six days after that invoice.
            if (i == 0)
                add("supplier_payment", {{"payment_number", "SP-0001"},
                                         {"supplier_id", supplier},
                                         {"amount", roundCents(total * 1.15)},
                                         {"payment_method", "bank_transfer"},
                                         {"payment_date", dateText(date.addDays(10))}});
            // Holds what the returns and vouchers need later. The invoice number and date are
            // built as for the invoice above and have to stay the same, since the voucher quotes
            // them.
            m_receivedOrders.append(
                {order,
                 {{"supplier_id", supplier},
                  {"items", items},
                  {"invoice_number", QStringLiteral("PINV-%1").arg(i + 1, 4, 10, QLatin1Char('0'))},
                  {"invoice_date", dateText(date.addDays(4))}}});
        }
        // A payment on its own, written outside the loop and tied to no invoice. It names the
        // fifth supplier by position, so the list needs at least five.
        add("supplier_payment", {{"payment_number", "SP-0002"},
                                 {"supplier_id", m_suppliers.at(4)},
                                 {"amount", 2500.0},
                                 {"payment_method", "cash"},
                                 {"payment_date", dateText(daysAgo(6))}});
    }

    // An invoice still being entered for the draft purchase order, the one
    // whose lines the purchased goods report lets the shop correct. Seeded
    // last, so the records before it keep their ids.
    void seedDraftPurchaseInvoice() {
        // Searches the store, because m_receivedOrders does not hold draft orders. The return
        // after the first match means one invoice at most, and without a draft order none is
        // written.
        for (const Record& order : m_records.all(QStringLiteral("purchase_order"))) {
            if (order.data.value("status").toString() != QLatin1String("draft"))
                continue;
            // The order's id is part of the number, which keeps it apart from the PINV series of
            // the received orders.
            add("purchase_invoice",
                {{"invoice_number", QStringLiteral("PI-DRAFT-%1").arg(order.id)},
                 {"purchase_order_id", order.id},
                 {"supplier_id", order.data.value("supplier_id")},
                 {"invoice_date", dateText(m_today.addDays(-1))},
                 {"total_amount", order.data.value("total")},
                 {"status", "draft"}});
            return;
        }
    }

    void seedStockTakes() {
        // Each entry gives the status, the scope and how many days ago the count began.
        const QList<std::tuple<const char*, const char*, int>> takes{
            {"completed", "full", 35},
            {"completed", "category", 14},
            {"in_progress", "category", 1}};
        int number = 0;
        for (const auto& [status, scope, age] : takes) {
            QJsonArray items;
            for (int line = 0; line < 6; ++line) {
                const Seeded& product = randomProduct();
                const double system = product.data.value("quantity").toDouble();
                // In the running count the last three lines stay at 0 and take no draw. Elsewhere
                // the count strays from the system by -3 to +1 and is held at 0: with 2 in the
                // system and a draw of -3 it is 0, a variance of -2.
                const double counted = QString::fromLatin1(status) == "in_progress" && line > 2
                                           ? 0.0
                                           : std::max(0.0, system + m_random.between(-3, 1));
                items.append(QJsonObject{{"product_id", product.id},
                                         {"product_name", product.data.value("name")},
                                         {"system_quantity", system},
                                         {"physical_quantity", counted},
                                         {"variance", counted - system}});
            }
            // number is raised by the reference, the first field, and the fields after it see the
            // new value. The second take therefore names subcategory 2 and the third subcategory
            // 3, while the full count has a null scope and is the one with a note.
            add("stock_take",
                {{"reference_number",
                  QStringLiteral("ST-%1").arg(++number, 4, 10, QLatin1Char('0'))},
                 {"status", status},
                 {"scope_type", scope},
                 {"scope_value", QString::fromLatin1(scope) == "category"
                                     ? QJsonValue(m_subcategories.at(number))
                                     : QJsonValue()},
                 {"notes", number == 1 ? QJsonValue("Quarterly count") : QJsonValue()},
                 {"started_at", dateTimeText(daysAgo(age), 21, 30)},
                 {"items", items}});
        }
    }

    void seedReturns() {
        const QList<QString> reasons{"Damaged packaging", "Expired product", "Wrong item",
                                     "Customer changed mind"};
        for (int i = 0; i < 4; ++i) {
            // Takes orders 2, 6, 10 and 14. They avoid the cancelled order 7 and the open ones 21
            // and 23, so goods come back from completed sales alone.
            const Seeded& order = m_orders.at(2 + i * 4);
            // One piece of the order's first line is returned. Each line was sold with at least
            // one, so a return cannot exceed the sale.
            const QJsonObject line = order.data.value("order_details").toArray().first().toObject();
            const double price = line.value("base_price").toDouble();
            const double tax = roundCents(price * 0.15);
            // The return is dated the day after its order and takes the customer from it, which
            // may be null. The third is refunded as store credit and the last stays a draft, so
            // that each kind is shown.
            add("sales_return",
                {{"return_number", QStringLiteral("SR-%1-%2")
                                       .arg(m_today.year())
                                       .arg(i + 1, 5, 10, QLatin1Char('0'))},
                 {"status", i == 3 ? "draft" : "approved"},
                 {"total_amount", roundCents(price + tax)},
                 {"tax_amount", tax},
                 {"reason", reasons.at(i)},
                 {"refund_method", i == 2 ? "store_credit" : "cash"},
                 {"contact_id", order.data.value("customer_id")},
                 {"order_id", order.id},
                 {"return_date",
                  dateText(QDate::fromString(order.data.value("date").toString(), Qt::ISODate)
                               .addDays(1))},
                 {"items", QJsonArray{QJsonObject{{"product_id", line.value("product_id")},
                                                  {"product_name", line.value("name")},
                                                  {"quantity", 1},
                                                  {"unit_price", price},
                                                  {"purchase_price", line.value("cost_price")},
                                                  {"tax", tax},
                                                  {"discount", 0},
                                                  {"total", roundCents(price + tax)}}}}});
        }
        // The second condition keeps the index in range if fewer than three orders were received.
        // The last of the three returns is a draft.
        for (int i = 0; i < 3 && i < m_receivedOrders.size(); ++i) {
            const Seeded& order = m_receivedOrders.at(i);
            const QJsonObject line = order.data.value("items").toArray().first().toObject();
            // Six pieces are always available, as a received line holds at least 24. At a price of
            // 10 they make 60, with 9 of tax and a total of 69. Dates of 20, 15 and 10 days ago
            // lie after the goods came in.
            const double quantity = 6;
            const double price = line.value("unit_price").toDouble();
            add("purchase_return",
                {{"return_number", QStringLiteral("PR-%1-%2")
                                       .arg(m_today.year())
                                       .arg(i + 1, 5, 10, QLatin1Char('0'))},
                 {"status", i == 2 ? "draft" : "approved"},
                 {"total_amount", roundCents(quantity * price * 1.15)},
                 {"tax_amount", roundCents(quantity * price * 0.15)},
                 {"reason", i == 0 ? "Damaged in transit" : "Short expiry"},
                 {"supplier_id", order.data.value("supplier_id")},
                 {"return_date", dateText(daysAgo(20 - i * 5))},
                 {"items",
                  QJsonArray{QJsonObject{{"product_id", line.value("product_id")},
                                         {"product_name", line.value("product_name")},
                                         {"quantity", quantity},
                                         {"unit_price", price},
                                         {"tax", roundCents(quantity * price * 0.15)},
                                         {"discount", 0},
                                         {"total", roundCents(quantity * price * 1.15)}}}}});
        }
    }

    QJsonObject voucherLine(const char* code, double debit, double credit,
                            const QString& description) {
        // The code must be one that seedAccounts created, because the account found is read
        // without a test. Its names are copied into the line, so the line keeps them as they are
        // now.
        const qint64 id = m_accounts.value(code);
        const auto account = m_records.find("account", id);
        return QJsonObject{{"account_id", id},
                           {"account_name", account->data.value("name")},
                           {"account_name_ar", account->data.value("name_ar")},
                           {"debit", debit},
                           {"credit", credit},
                           {"description", description}};
    }

    void addVoucher(const char* type, const QDate& date, const QString& description,
                    QJsonArray lines, const char* status = "approved",
                    std::optional<qint64> contact = std::nullopt) {
        // The amount is the sum of the debit side. Callers have to pass lines whose credits add up
        // to the same, as nothing is added here to even them out.
        double amount = 0;
        for (const auto& line : lines)
            amount += line.toObject().value("debit").toDouble();
        // One counter numbers all types together: the six sales take RV-00001 to RV-00006, and the
        // first purchase voucher is PURCHASE_PV-00007. Without a contact the field is null, and
        // the voucher then counts towards nobody's balance.
        const QJsonObject voucher{{"voucher_no", QStringLiteral("%1-%2").arg(type).arg(
                                                     ++m_voucherNumber, 5, 10, QLatin1Char('0'))},
                                  {"type", type},
                                  {"status", status},
                                  {"contact_id", contact ? QJsonValue(*contact) : QJsonValue()},
                                  {"description", description},
                                  {"amount", roundCents(amount)},
                                  {"voucher_date", dateText(date)},
                                  {"voucher_items", lines}};
        add("voucher", voucher);
        // An approved voucher stands in its accounts' balances, as on a server.
        if (QLatin1String(status) == QLatin1String("approved"))
            postVoucherToAccounts(m_records, voucher);
    }

    void seedVouchers() {
        for (int i = 0; i < 6; ++i) {
            // Orders 0, 3, 6, 9, 12 and 15, all completed. The whole total is booked as cash in
            // and sales revenue, whatever payment method the order drew.
            const Seeded& order = m_orders.at(i * 3);
            const double total = order.data.value("order_total").toDouble();
            const QString text = QStringLiteral("POS Sale #%1").arg(order.id);
            // No contact is passed, so a sale paid at the till leaves the customer's balance alone
            // even when the order names one.
            addVoucher("RV", QDate::fromString(order.data.value("date").toString(), Qt::ISODate),
                       text,
                       {voucherLine("1111", total, 0, text), voucherLine("41", 0, total, text)});
        }
        // Each invoice's approved voucher: the goods to inventory and the tax
        // to VAT input, owed to the supplier on the payables account.
        for (const Seeded& order : std::as_const(m_receivedOrders)) {
            double goods = 0;
            double tax = 0;
            for (const auto& value : order.data.value("items").toArray()) {
                goods += value.toObject().value("total").toDouble();
                tax += value.toObject().value("tax").toDouble();
            }
            // Both sums are rounded before they are posted, so that the two debits equal the one
            // credit: goods of 108 and tax of 16.2 against 124.2 owed.
            goods = roundCents(goods);
            tax = roundCents(tax);
            const QString text =
                QStringLiteral("Purchase Invoice ") + order.data.value("invoice_number").toString();
            // The supplier's balance rises by the credit on account 211. Goods and tax are no part
            // of it, as accounts 114 and 16 are neither receivable nor payable.
            addVoucher("PURCHASE_PV",
                       QDate::fromString(order.data.value("invoice_date").toString(), Qt::ISODate),
                       text,
                       {voucherLine("114", goods, 0, text), voucherLine("16", tax, 0, text),
                        voucherLine("211", 0, roundCents(goods + tax), text)},
                       "approved", order.data.value("supplier_id").toInteger());
        }
        for (int i = 0; i < m_receivedOrders.size(); ++i) {
            // A round sum per purchase line and not the invoice's amount: three lines give 2550.
            const double total =
                roundCents(m_receivedOrders.at(i).data.value("items").toArray().size() * 850.0);
            const QString text = QStringLiteral("Payment to supplier");
            // The debit on 211 lowers what is owed to the supplier. The payments fall 25, 19 and
            // 13 days ago, each after the invoice voucher of the same order at 36, 30 and 24.
            addVoucher("PV", daysAgo(25 - i * 6), text,
                       {voucherLine("211", total, 0, text), voucherLine("1121", 0, total, text)},
                       "approved", m_receivedOrders.at(i).data.value("supplier_id").toInteger());
        }
        // Sales on credit to customers and a payment of some of them, dated
        // over the last four months, so every column of the receivables'
        // ageing holds something.
        const struct {
            // Days back from today, the amount, and whether the entry is a payment and not a sale.
            // The member shares its name with the seeder's method, but is reached through entry.
            int daysAgo;
            double amount;
            bool payment;
        } credit[] = {{3, 1850, false},    {18, 620.5, false}, {26, 400, true},  {44, 2300, false},
                      {58, 975.25, false}, {73, 1420, false},  {88, 530, false}, {104, 3100, false},
                      {120, 760, false},   {95, 1000, true}};
        for (int i = 0; i < int(std::size(credit)); ++i) {
            const auto& entry = credit[i];
            // Ten entries over five customers give each of them two, five places apart. The third
            // customer has a sale of 3100 and a payment of 400, so a balance of 2700 is left.
            const qint64 customer = m_customers.at(i % 5);
            const QString text = entry.payment ? QStringLiteral("Customer payment")
                                               : QStringLiteral("Sale on credit");
            // A sale on credit is a "JV", a type that has no effect of its own on a contact. It
            // counts because of its debit on account 113, while the payment's credit on the same
            // account lowers the balance.
            addVoucher(entry.payment ? "RV" : "JV", daysAgo(entry.daysAgo), text,
                       entry.payment ? QJsonArray{voucherLine("1111", entry.amount, 0, text),
                                                  voucherLine("113", 0, entry.amount, text)}
                                     : QJsonArray{voucherLine("113", entry.amount, 0, text),
                                                  voucherLine("41", 0, entry.amount, text)},
                       "approved", customer);
        }
        // Books the whole 12000 that the prepaid rent account opens with as an expense.
        addVoucher(
            "JV", daysAgo(28), "Monthly rent",
            {voucherLine("53", 12000, 0, "Shop rent"), voucherLine("115", 0, 12000, "Shop rent")});
        // Credits accumulated depreciation and leaves the asset accounts untouched, so these go on
        // showing the purchase price.
        addVoucher("JV", daysAgo(27), "Depreciation for the month",
                   {voucherLine("55", 2150, 0, "Monthly depreciation"),
                    voucherLine("129", 0, 2150, "Monthly depreciation")});
        addVoucher("PV", daysAgo(15), "Electricity bill",
                   {voucherLine("54", 1840.5, 0, "Electricity"),
                    voucherLine("1121", 0, 1840.5, "Electricity")});
        // Left as a draft, so addVoucher stores it without posting and both cash accounts keep
        // their balances.
        addVoucher("JV", daysAgo(2), "Petty cash top-up",
                   {voucherLine("1112", 1000, 0, "Top-up"), voucherLine("1111", 0, 1000, "Top-up")},
                   "draft");
    }

    // The members below carry results from one step to the next. The maps answer 0 for a key they
    // do not hold, so a mistyped code or unit shows up as a missing reference and not as an error.
    RecordStore& m_records;
    QDate m_today;
    // Shared by all the steps, which is why their order in run() is part of the result.
    DemoRandom m_random;
    // Counts products, variants and services together, so the codes of one kind have gaps where
    // the others took a number.
    int m_codeSequence = 0;
    int m_voucherNumber = 0;
    QHash<QString, qint64> m_units;
    // From account code to record id, filled by account().
    QHash<QString, qint64> m_accounts;
    // In the order of brandNames(), whose index is used for this list as well.
    QList<qint64> m_brands;
    // The children of all root categories one after another, in catalogue order, without the roots
    // themselves.
    QList<qint64> m_subcategories;
    // The 36 people first, then the three businesses. The walk-in customer is not among them, so
    // no random order is tied to that record.
    QList<qint64> m_customers;
    QList<qint64> m_suppliers;
    // In the order of the salaries that seedHumanResources lists.
    QList<qint64> m_employees;
    qint64 m_walkIn = 0;
    // Goods alone, with the fields they were created with. Documents take names, prices and
    // quantities from here without reading the store again.
    QList<Seeded> m_products;
    QList<Seeded> m_variants;
    // All 24 orders in the order they were made, so a position here is the i that seedOrders tests
    // when it sets the status.
    QList<Seeded> m_orders;
    // The purchase orders that were received, each with its supplier, its lines and the number and
    // date of its invoice.
    QList<Seeded> m_receivedOrders;
};

} // namespace

void seedDemoTenant(RecordStore& records, const QDate& today) {
    // Joins all the writes of the seed into one. If a step throws before commit(), the transaction
    // is rolled back on leaving the function and no half-built shop stays behind.
    SQLite::Transaction transaction(records.database());
    // Given 06:00 UTC on the day before today. The calls come as a pair around the whole run, so
    // the contact balances settled at its end are written within it too.
    records.beginBackdating(QDateTime(today.addDays(-1), QTime(6, 0), Qt::UTC));
    DemoSeeder(records, today).run();
    // Ended before the commit, so that the store is out of this mode by the time the shop is
    // stored for good.
    records.endBackdating();
    transaction.commit();
}
