/*
 * Fills an empty database with a generated shop: a three-level group tree, the requested number of
 * goods with prices, stock and barcodes, two users, counterparties, a weight-barcode prefix and
 * shop options. Filler does the whole load on one connection and commits once at the end; on a
 * DbError, FillDemoCatalogue rolls back instead. A seeded Mersenne Twister drives names, prices
 * and stock, while passwords come from the system generator. FillDemoDatabase wraps the load in
 * asynchronous writes and switches them back on whatever the outcome.
 */
#include "db/DemoCatalogue.h"

#include "db/CashierPassword.h"
#include "db/CodeTables.h"
#include "db/DatabaseSetup.h"
#include "db/Options.h"
#include "db/StatementAccess.h"
#include "shared/EanCheckDigit.h"

#include <QRandomGenerator>
#include <random>
#include <vector>

namespace orkal::db {

using shared::WithEanCheckDigit;

using platform::DbError;
using platform::DbParam;

namespace {

// One leaf of the catalogue: each generated good draws a product and a variant from its lists and
// takes its unit, weighing, mark type, kind and VAT from here.
struct Category {
    const char* name;
    std::vector<const char*> products;
    std::vector<const char*> variants;
    int unit;         // unit number of the code table
    bool weighed;     // sold in fractions (GOOD_W "да")
    int markType;     // 0 unmarked
    const char* kind; // payment-object kind code
    int vat;          // VAT rate number
};

struct Department {
    const char* name;
    std::vector<Category> categories;
};

// Built once, on the first call, as a function-local static. Ten departments hold 26 categories,
// so Groups writes 10 + 26 * 3 = 88 group rows.
const std::vector<Department>& Shop() {
    static const std::vector<Department> shop = {
        {"Молочная продукция",
         {{"Молоко",
           {"Молоко", "Молоко топлёное", "Молоко безлактозное"},
           {"2,5% 930 мл", "3,2% 1 л", "6% 450 мл"},
           0,
           false,
           13,
           "Т",
           2},
          {"Кефир и йогурты",
           {"Кефир", "Йогурт питьевой", "Ряженка", "Простокваша"},
           {"1% 450 г", "2,5% 900 г", "3,2% 500 г"},
           0,
           false,
           13,
           "Т",
           2},
          {"Сыры",
           {"Сыр Российский", "Сыр Голландский", "Сыр Гауда", "Сыр Маасдам"},
           {"45%", "50%", "52%"},
           11,
           true,
           13,
           "Т",
           2},
          {"Творог",
           {"Творог", "Сырок глазированный", "Творожная масса"},
           {"5% 200 г", "9% 180 г", "0,5% 350 г"},
           0,
           false,
           13,
           "Т",
           2}}},
        {"Напитки",
         {{"Вода",
           {"Вода питьевая", "Вода минеральная", "Вода детская"},
           {"0,5 л", "1,5 л", "5 л"},
           0,
           false,
           15,
           "Т",
           11},
          {"Соки",
           {"Сок яблочный", "Сок томатный", "Нектар персиковый", "Морс клюквенный"},
           {"0,2 л", "1 л", "2 л"},
           0,
           false,
           0,
           "Т",
           11},
          {"Сладкие напитки",
           {"Лимонад", "Квас", "Напиток газированный", "Холодный чай"},
           {"0,33 л", "1 л", "1,5 л"},
           0,
           false,
           23,
           "Т",
           11},
          {"Пиво",
           {"Пиво светлое", "Пиво тёмное", "Пиво нефильтрованное"},
           {"0,45 л", "0,5 л", "1,35 л"},
           0,
           false,
           17,
           "АТ",
           11}}},
        {"Бакалея",
         {{"Крупы",
           {"Гречка", "Рис круглозёрный", "Пшено", "Овсяные хлопья"},
           {"развес", "высший сорт", "ядрица"},
           11,
           true,
           0,
           "Т",
           2},
          {"Макароны",
           {"Спагетти", "Рожки", "Перья", "Лапша яичная"},
           {"400 г", "450 г", "1 кг"},
           0,
           false,
           0,
           "Т",
           2},
          {"Чай и кофе",
           {"Чай чёрный", "Чай зелёный", "Кофе молотый", "Кофе в зёрнах"},
           {"100 г", "250 г", "25 пак."},
           0,
           false,
           0,
           "Т",
           11},
          {"Консервы",
           {"Горошек зелёный", "Кукуруза сладкая", "Тушёнка говяжья", "Шпроты"},
           {"340 г", "400 г", "240 г"},
           0,
           false,
           32,
           "Т",
           2}}},
        {"Мясо и рыба",
         {{"Колбасы",
           {"Колбаса докторская", "Колбаса сервелат", "Сосиски молочные", "Ветчина"},
           {"в/у", "весовая", "охлаждённая"},
           11,
           true,
           0,
           "Т",
           2},
          {"Мясо",
           {"Свинина шейка", "Говядина лопатка", "Фарш домашний", "Филе куриное"},
           {"охлаждённое", "замороженное", "подложка"},
           11,
           true,
           0,
           "Т",
           2},
          {"Рыба",
           {"Сельдь слабосолёная", "Скумбрия копчёная", "Минтай филе", "Горбуша"},
           {"весовая", "тушка", "филе"},
           11,
           true,
           0,
           "Т",
           2}}},
        {"Овощи и фрукты",
         {{"Овощи",
           {"Картофель", "Морковь", "Лук репчатый", "Огурцы", "Томаты"},
           {"мытый", "молодой", "отборный"},
           11,
           true,
           0,
           "Т",
           2},
          {"Фрукты",
           {"Яблоки", "Бананы", "Апельсины", "Груши", "Мандарины"},
           {"сезонные", "отборные", "импорт"},
           11,
           true,
           0,
           "Т",
           2}}},
        {"Хлеб и выпечка",
         {{"Хлеб",
           {"Хлеб Бородинский", "Батон нарезной", "Хлеб зерновой", "Лаваш"},
           {"300 г", "400 г", "в нарезке"},
           0,
           false,
           0,
           "Т",
           2},
          {"Выпечка",
           {"Булочка с маком", "Круассан", "Пирожок с капустой", "Слойка с вишней"},
           {"70 г", "90 г", "6 шт."},
           0,
           false,
           0,
           "Т",
           2}}},
        {"Табачная продукция",
         {{"Сигареты",
           {"Сигареты", "Сигареты тонкие", "Сигариллы"},
           {"пачка", "компакт", "с фильтром"},
           0,
           false,
           4,
           "АТ",
           11}}},
        {"Обувь и одежда",
         {{"Обувь",
           {"Ботинки мужские", "Кроссовки", "Сапоги женские", "Тапочки"},
           {"р. 38", "р. 41", "р. 43"},
           0,
           false,
           5,
           "Т",
           11},
          {"Одежда",
           {"Футболка", "Куртка", "Свитер", "Носки"},
           {"р. M", "р. L", "р. XL"},
           0,
           false,
           11,
           "Т",
           11}}},
        {"Хозяйственные товары",
         {{"Бытовая химия",
           {"Средство для посуды", "Стиральный порошок", "Чистящее средство"},
           {"500 мл", "1 л", "3 кг"},
           0,
           false,
           35,
           "Т",
           11},
          {"Электротовары",
           {"Кабель ПВС", "Провод медный", "Шнур удлинительный"},
           {"2х0,75", "3х1,5", "3х2,5"},
           22,
           true,
           0,
           "Т",
           11},
          {"Посуда",
           {"Тарелка", "Кружка", "Кастрюля", "Сковорода"},
           {"фарфор", "эмаль", "24 см"},
           0,
           false,
           0,
           "Т",
           11}}},
        {"Услуги",
         {{"Услуги магазина",
           {"Доставка", "Упаковка подарочная", "Сборка заказа"},
           {"по городу", "стандарт", "срочно"},
           0,
           false,
           0,
           "У",
           6}}},
    };
    return shop;
}

const char* const kBrands[] = {
    "Заречье",       "Зелёный луг",  "Северное",        "Ладушки",   "Тёплый край", "Садко",
    "Золотой колос", "Берёзка",      "Родные просторы", "Вкусняша",  "Усадьба",     "Простоквашкино",
    "Белый город",   "Красная цена", "Волжское",        "Алтайское", "Камчатка",    "Лесная поляна",
    "Семейный",      "Добрыня",      "Уральские узоры", "Невский",   "Кубань",      "Мещера"};

// Repeated entries weight the random pick: "643" is 5 of the 11 entries, so about 45% of goods get
// the domestic code.
const char* const kCountries[] = {"643", "643", "643", "643", "643", "112",
                                  "398", "156", "380", "792", "276"};

// Legal entities and a private buyer; the roles are set per row.
struct Counterparty {
    const char* full;
    const char* shortName;
    const char* inn9; // the check digit is computed
    // Role flags: supplier and buyer are written as 1 or NULL, and work is written as the number
    // itself.
    int supplier, buyer, work;
};
const Counterparty kCounterparties[] = {
    {"Общество с ограниченной ответственностью \"Молочный двор\"", "ООО \"Молочный двор\"", "770100001", 1, 0,
     1},
    {"Акционерное общество \"Хлебозавод №3\"", "АО \"Хлебозавод №3\"", "500300002", 1, 0, 1},
    {"ООО \"Торговый дом Бакалея\"", "ТД Бакалея", "781200003", 1, 1, 1},
    {"ООО \"Северная рыба\"", "Северная рыба", "290100004", 1, 0, 0},
    {"ООО \"Ресторан Уют\"", "Ресторан Уют", "771500005", 0, 1, 1},
    {"ИП Соколова Марина Петровна", "ИП Соколова", "663100006", 0, 1, 1},
};

// The check digit of a ten-digit legal-entity taxpayer number.
QString WithInnCheckDigit(const QString& nine) {
    // Weighted digit sum mod 11 mod 10, so a remainder of 10 becomes 0. E.g. "770100001": 7*2 +
    // 7*4 + 1*3 + 1*8 = 53, and 53 % 11 = 9, giving "7701000019". Expects exactly nine digits.
    static const int weights[] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += weights[i] * nine[i].digitValue();
    return nine + QString::number(sum % 11 % 10);
}

QString RandomPassword() {
    // The alphabet leaves out l, o, I, O, 0 and 1; sizeof - 1 keeps the terminating null out of
    // the range, so 56 characters can be drawn.
    static const char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    // Drawn from the system generator rather than the seeded one, so two loads with the same seed
    // still get different passwords.
    for (int i = 0; i < 10; ++i)
        out += QChar(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet - 1))]);
    return out;
}

// Keeps the load's state across its steps: the seeded generator, the running id and barcode
// counters, the category slots that Groups records for Goods, and the summary returned to the
// caller. Groups must run before Goods, because Goods reads m_slots and its ids continue from
// 1000.
class Filler {
public:
    Filler(ConnectionSet& main, const DemoOptions& options)
        : m_set(main), m_random(options.seed), m_goods(options.goods) {
        m_summary.weightPrefix = "21"; // in-store range; the demo goods' EAN-13 codes start with 46
    }

    DemoSummary Run() {
        auto& q = StatementAccess::Query(m_set);
        q.Close();
        q.SetSql("SELECT COUNT(*) FROM GOODS");
        q.Open();
        const int existing = q.Field(0).AsInt();
        q.Close();
        // Refuses a database that already has any GOODS row, before anything is written; the
        // message gives the count.
        if (existing > 0)
            throw DbError(
                QString("В базе уже есть товары (%1), демонстрационный каталог не загружен").arg(existing));

        Groups();
        Goods();
        People();
        q.Close();
        // The prefix text "21" is stored as the number 21.
        q.SetSql("INSERT INTO BARCODE_WEIGHT_PREFIX (PREF) VALUES (?)");
        q.Execute({m_summary.weightPrefix.toInt()});
        q.Close();
        ShopSettings();
        // A plain Commit, not retaining: the whole load becomes visible at once here.
        m_set.database.Commit();
        return m_summary;
    }

private:
    // What a shop sets up before its first sale: the taxation system of its goods (they carry
    // VAT), the receipt's default operation and payment, and the register on the port the
    // simulated register answers on.
    void ShopSettings() {
        OptionsStore options(m_set);
        for (const auto& [name, value] : kDemoShopSettings)
            options.WriteOption(name, value);
    }

    // Filled by Groups in catalogue order; Goods walks through the slots in turn.
    struct Slot {
        const Category* category;
        int groupIds[3]; // the category and its two price segments
    };

    // Pre-increment, so the first id is 1.
    int NextId() { return ++m_lastId; }

    // GOOD_ISGOOD 0 marks the row as a group, and parent 0 puts a department at the top.
    void InsertGroup(platform::FbQuery& q, int id, const QString& name, int parent) {
        q.Execute({id, name, 0, parent});
        ++m_summary.groups;
    }

    void Groups() {
        // A query of its own on the same database, so the prepared insert is reused for every
        // group.
        platform::FbQuery q(m_set.database);
        q.SetSql("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_PARENTGROUP) VALUES (?, ?, ?, ?)");
        for (const Department& d : Shop()) {
            const int departmentId = NextId();
            InsertGroup(q, departmentId, QString::fromUtf8(d.name), 0);
            for (const Category& c : d.categories) {
                Slot slot{&c, {NextId(), 0, 0}};
                InsertGroup(q, slot.groupIds[0], QString::fromUtf8(c.name), departmentId);
                slot.groupIds[1] = NextId();
                InsertGroup(q, slot.groupIds[1], QString::fromUtf8(c.name) + ": эконом", slot.groupIds[0]);
                slot.groupIds[2] = NextId();
                InsertGroup(q, slot.groupIds[2], QString::fromUtf8(c.name) + ": премиум", slot.groupIds[0]);
                m_slots.push_back(slot);
            }
        }
        // Groups take ids 1 to 88, below this jump, so a good's id never equals a group's.
        m_lastId = 1000; // goods codes start at 1001, apart from the groups
    }

    // Uniform index over the whole vector; it needs a non-empty vector, which every list in Shop
    // and the brand and country lists are.
    template <typename T> const T& Pick(const std::vector<T>& v) {
        return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(m_random)];
    }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    // 46 plus the counter padded to ten digits makes twelve, e.g. the first call passes
    // "460000000001" to WithEanCheckDigit. The EAN-8 below passes "4" plus six digits, e.g.
    // "4000001".
    QString NextEan13() { return WithEanCheckDigit(QString("46%1").arg(++m_ean13, 10, 10, QChar('0'))); }
    QString NextEan8() { return WithEanCheckDigit(QString("4%1").arg(++m_ean8, 6, 10, QChar('0'))); }

    void Goods() {
        platform::FbQuery goods(m_set.database), barcodes(m_set.database);
        goods.SetSql(
            "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_W, GOOD_TYPE, GOOD_EDIZM, "
            "GOOD_EDIZM_FFD, "
            "GOOD_NALOG, GOOD_ISGOOD, GOOD_PARENTGROUP, GOOD_COUNTRY_CODE, GOOD_MARKTYPE, GOOD_PACKCOUNT, "
            "GOOD_COUNT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?)");
        barcodes.SetSql(
            "INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE, BARCODE_COEFF) VALUES (?, ?, '1')");
        const std::vector<const char*> brands(std::begin(kBrands), std::end(kBrands));
        const std::vector<const char*> countries(std::begin(kCountries), std::end(kCountries));
        // Incremented before use, so the first scale code is 10001.
        int weightCode = 10000; // five-digit scale codes

        for (int i = 0; i < m_goods; ++i) {
            // Goods go round the 26 categories in turn, and the group is chosen by the round (i /
            // 26 % 3). The first 26 goods sit in the categories themselves, the next 26 in the
            // эконом groups, then премиум, and so on; e.g. i = 30 takes slot 4 in its эконом
            // group.
            const Slot& slot = m_slots[size_t(i) % m_slots.size()];
            const Category& c = *slot.category;
            const int id = NextId();
            QString name = QString("%1 «%2» %3")
                               .arg(QString::fromUtf8(Pick(c.products)), QString::fromUtf8(Pick(brands)),
                                    QString::fromUtf8(Pick(c.variants)));
            // The generated part is cut to 68 characters before the article suffix, which keeps
            // names distinct because each id differs.
            name = name.left(68) + QString(" арт.%1").arg(id);
            // Weighed goods of a scale need a free five-digit code; past that they are sold by piece.
            const bool weighed = c.weighed && weightCode < 99999;
            // A kilogram category that has run out of scale codes is sold by the piece (unit 0),
            // while metres (22) keep their unit.
            const int unit = weighed ? c.unit : (c.unit == 11 ? 0 : c.unit);
            // Price in hundredths: 19..4999 whole units, plus 50 half the time and 90 a quarter of
            // the time. E.g. 120, 50 and 90 give 12140, printed "121.40", since the extras can
            // carry into the whole part.
            const int cents = Between(19, 4999) * 100 + Between(0, 1) * 50 + (Between(0, 3) == 0 ? 90 : 0);
            const QString price = QString("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar('0'));
            // Weighed stock has three decimals, e.g. 12 and 45 give "12.045"; piece stock is a
            // whole number from 0 to 200.
            const QString stock =
                weighed ? QString("%1.%2").arg(Between(0, 80)).arg(Between(0, 999), 3, 10, QChar('0'))
                        : QString::number(Between(0, 200));
            // Only unmarked services get a NULL country.
            const DbParam country = c.markType == 0 && std::string_view(c.kind) == "У"
                                        ? DbParam()
                                        : DbParam(QString(Pick(countries)));
            // Mark type 4 rows get a pack count of 10; every other row leaves GOOD_PACKCOUNT NULL.
            const DbParam packCount = c.markType == 4 ? DbParam(10) : DbParam();
            // GOOD_EDIZM takes the unit's short text and GOOD_EDIZM_FFD its number. VAT goes in as
            // text, which VatNumberFromStored parses back.
            goods.Execute({id, name, price, weighed ? "да" : "нет", QString::fromUtf8(c.kind), UnitText(unit),
                           unit, QString::number(c.vat), slot.groupIds[i / int(m_slots.size()) % 3], country,
                           c.markType, packCount, stock});
            ++m_summary.goods;
            if (c.markType != 0)
                ++m_summary.markedGoods;

            if (weighed)
                ++m_summary.weightGoods;
            // Scale labels carry the short code; a marked weighed good is found by its GTIN.
            const bool scaleCode = weighed && c.markType == 0;
            if (scaleCode) {
                // The five-digit scale code itself is the barcode, e.g. 10001 for the first.
                barcodes.Execute({id, QString::number(++weightCode)});
                ++m_summary.barcodes;
                // Prefix, scale code and "01250" make twelve digits, e.g. "21" + "10001" +
                // "01250", which are handed to WithEanCheckDigit.
                if (m_summary.sampleWeightBarcode.isEmpty())
                    m_summary.sampleWeightBarcode =
                        WithEanCheckDigit(m_summary.weightPrefix + QString::number(weightCode) + "01250");
            } else {
                QString ean = NextEan13();
                // The first good of mark type 13 takes the 13 characters after the first three of
                // kDemoMarkCode as its barcode, so this sample matches the demo mark code.
                if (c.markType == 13 && m_summary.sampleMarkedBarcode.isEmpty()) {
                    ean = QString::fromLatin1(kDemoMarkCode).mid(3, 13);
                    m_summary.sampleMarkedBarcode = ean;
                }
                barcodes.Execute({id, ean});
                ++m_summary.barcodes;
                // The sample plain barcode is the first unmarked good's EAN-13.
                if (m_summary.sampleBarcode.isEmpty() && c.markType == 0)
                    m_summary.sampleBarcode = ean;
            }
            // Most piece goods carry a second code: a small pack's EAN-8 or another EAN-13.
            if (i % 4 != 0 && !scaleCode) {
                // Of i = 0..7, i = 1 gets an EAN-8, i = 2, 3, 5, 6 and 7 get another EAN-13, and 0
                // and 4 get none.
                barcodes.Execute({id, i % 8 == 1 ? NextEan8() : NextEan13()});
                ++m_summary.barcodes;
            }
        }
    }

    void People() {
        platform::FbQuery q(m_set.database);
        q.SetSql(
            "INSERT INTO USERS (USER_FIO, USER_INN, USER_POST, USER_PASSWORD, USER_BARCODE, USER_RIGHTS) "
            "VALUES (?, ?, ?, ?, ?, ?)");
        m_summary.adminName = "Администратор";
        m_summary.adminPassword = RandomPassword();
        // Both users get random passwords stored through StorePassword; the plain texts stay in
        // the summary for the caller.
        q.Execute(
            {m_summary.adminName, "", "Управляющий", StorePassword(m_summary.adminPassword), "", "админ"});
        m_summary.cashierName = "Иванова Анна";
        m_summary.cashierPassword = RandomPassword();
        q.Execute(
            {m_summary.cashierName, "", "Кассир", StorePassword(m_summary.cashierPassword), "", "кассир"});

        q.SetSql("INSERT INTO SUPPLIERS (SU_NAMEFULL, SU_NAMESHORT, SU_INN, SU_CONTACTS, SU_PERSON, SU_WORK, "
                 "SU_SUPPLIER, SU_BUYER) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        for (const Counterparty& c : kCounterparties) {
            // The ten-digit INN is completed here from the nine digits in the table.
            q.Execute({QString::fromUtf8(c.full), QString::fromUtf8(c.shortName), WithInnCheckDigit(c.inn9),
                       "+7 (900) 000-00-00", "менеджер", c.work, c.supplier ? DbParam(1) : DbParam(),
                       c.buyer ? DbParam(1) : DbParam()});
            ++m_summary.counterparties;
        }
    }

    ConnectionSet& m_set;
    std::mt19937 m_random;
    int m_goods;
    int m_lastId = 0;
    // Each counter is incremented before use, so both code sequences start at 1.
    std::int64_t m_ean13 = 0, m_ean8 = 0;
    std::vector<Slot> m_slots;
    DemoSummary m_summary;
};

} // namespace

// On a DbError, the shared query is closed and the open transaction rolled back quietly, so the
// original error is the one rethrown.
DemoSummary FillDemoCatalogue(ConnectionSet& main, const DemoOptions& options) {
    try {
        return Filler(main, options).Run();
    } catch (const DbError&) {
        StatementAccess::Query(main).Close();
        main.database.RollbackQuietly();
        throw;
    }
}

DemoSummary FillDemoDatabase(const platform::FbConnectParams& params, const DemoOptions& options) {
    // Asynchronous writes for the many inserts, set through a separate short attachment before the
    // load connects.
    SetForcedWrites(params, false);
    // Turns forced writes back on when the function leaves, by return or by exception. It is
    // declared before set, so it runs after set is destroyed.
    struct Restore {
        const platform::FbConnectParams& params;
        ~Restore() {
            try {
                SetForcedWrites(params, true);
            } catch (const DbError&) {
                // The load's own error (if any) is the one worth reporting.
            }
        }
    } restore{params};
    ConnectionSet set;
    set.SetParams(params);
    return FillDemoCatalogue(set, options);
}

} // namespace orkal::db
