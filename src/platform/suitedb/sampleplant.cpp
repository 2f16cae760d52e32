/*
 * Builds a SQLite database of invented slaughter data and puts it at the requested path.
 * SamplePlant::write validates the options, writes tables, rows, accounts and indexes to a side
 * file inside one transaction, and renames that file into place once it is complete. The rows come
 * from Generator: it inserts master data, then for each day and active line with a share of the
 * head builds lots, animals, chamber openings and pH values in memory and writes them, and last
 * patches some first-day rows into unusual shapes. Its steps share one random stream, running ids
 * and vectors whose positions serve as references, so their order matters.
 */
#include "sampleplant.h"

#include "accounts.h"
#include "sampleplant_p.h"
#include "schema.h"
#include "sqlitestatement_p.h"
#include "suitedb.h"

#include "platform/db/error.h"
#include "platform/oradialect/dialectsession.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace voran::suitedb {

namespace {

using namespace sample;

// Stored as the capacity of each chamber and also used by chambers() to work out how many a line
// needs.
constexpr int kChamberCapacity = 320; // half carcasses
constexpr int kRailsPerChamber = 8;
// Owners take the entity ids 1 to 45; employees continue from 46.
constexpr int kOwners = 45;
// Destination ids with a special role below. They are 1-based positions in destinations(), so
// reordering that table changes what they select.
constexpr int kMi = 17, kInd = 18, kHilton = 2, kRussia = 6, kEgito = 9;

// ---- small helpers ------------------------------------------------------------------

std::string dateTime(const QDateTime &t) { return t.toString(oradialect::kStoredDateTimeFormat).toStdString(); }

// Midnight of the date as stored text. Later steps find first-day rows by comparing this text for
// equality, so writers and queries must both use this function.
std::string dayStart(const QDate &d) { return dateTime(QDateTime(d, QTime(0, 0), Qt::UTC)); }

// Halves go away from zero: 5.625 becomes 562.5, then 563, then 5.63.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

// Returns text rather than a number so that leading zeros survive, and takes n draws from the
// generator.
std::string digits(Random &rng, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += char('0' + rng.below(10));
    return s;
}

// Ids start at 1 and must match the table position. An id of 0 means "none" in the model and would
// wrap to a huge index here, so callers replace it first.
const DestinationDef &destination(int id) { return destinations()[size_t(id - 1)]; }

// Same 1-based rule as destination().
const TypificationDef &typification(int id) { return typifications()[size_t(id - 1)]; }

// Null for a code that is not in the table; classify() then leaves the reason empty.
const MotiveDef *motive(int code)
{
    for (const MotiveDef &m : motives())
        if (m.code == code)
            return &m;
    return nullptr;
}

// The result 0 has an effect in classify(): it tests for an order below 7, so a point without
// order counts like an early slaughter point.
int pointOrder(const std::string &point)
{
    for (const PointDef &p : controlPoints())
        if (point == p.code)
            return p.order;
    return 0; // absent from the view, as if without order
}

// Plain BMP written pixel by pixel (no fonts, so no GUI application is needed).
QByteArray companyLogo()
{
    QImage image(240, 96, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb c = qRgb(128, 16, 24); // dark red field
            if (y >= 78)
                c = qRgb(20, 40, 90); // navy band
            // A white "V": two strokes meeting at the bottom centre of the field.
            const int cx = 120;
            // The parameter runs from 0 at the top to 1 at y = 76. The strokes start at x = 60 and
            // 180, are at 90 and 150 at y = 38, and would meet at 120; each is 13 pixels wide.
            const double t = double(y) / 76.0;
            const int left = int(cx - 60 * (1 - t)), right = int(cx + 60 * (1 - t));
            if (y < 76 && (std::abs(x - left) <= 6 || std::abs(x - right) <= 6))
                c = qRgb(250, 250, 250);
            image.setPixel(x, y, c);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "BMP");
    // A missing BMP writer or a failed write stops the whole generation instead of storing an
    // empty blob.
    if (!writer.write(image))
        throw db::Error(QStringLiteral("Cannot encode the sample logo: %1").arg(writer.errorString()));
    return bytes;
}

// Looks like a BMP header, then nonsense: no image decoder accepts it.
QByteArray brokenLogo()
{
    QByteArray bytes("BM");
    bytes.append(QByteArray::fromHex("ffffff7f00000000ffffff7f0c000000"));
    bytes.append("logotipo corrompido na migracao");
    return bytes;
}

// ---- the day's model ----------------------------------------------------------------

struct Anomaly
{
    // Must fit the company: appliesTo() matches "A" or "B" where halves are classified apart and
    // "AB" elsewhere, so the wrong kind counts for neither side.
    std::string band; // "A", "B" or "AB"
    std::string point;
    int code;
    std::string result; // "EX", "NE", "NR"
};

// One destination that a half qualified for at classification. The two flags narrow it step by
// step: final_ starts false and finalDestinations() can set it only where chamber is true.
struct Conformity
{
    int destination;
    bool chamber; // still conforming at the chamber
    bool final_;  // and after the pH at the opening
};

// One side of a carcass, filled in stages: typification by makeAnimals(), flags by classify(),
// place by hangInChambers(), opening by openChambers(), and pH by measurePh(). A destination of 0
// means none was recorded and is written as NULL.
struct Half
{
    int typification = 0;
    int chamber = -1; // index into Generator::m_chambers
    int address = 0;  // 0: none of its own (side B hangs with side A)
    // Stays -1 when the chamber has no opening on record; such a half gets no pH and no item row.
    int opening = -1; // index into the day's openings
    // Empty when the half was not measured, which finalDestinations() treats differently from a
    // value out of bounds.
    std::optional<double> ph;
    bool rendering = false; // condemned at the chamber (GRAXARIA_CAMARA)
    // Rules out export destinations altogether, whereas disqualifiedAtChamber keeps the conformity
    // entry and clears its chamber flag.
    bool disqualifiedAtSlaughter = false;
    bool disqualifiedAtChamber = false;
    int classDestination = 0;
    int chamberDestination = 0;
    std::vector<Conformity> conformity; // destinations it conforms for after classification
};

// One slaughtered animal. Index 0 of weight and half is side A and index 1 is side B.
struct Animal
{
    qint64 id = 0;
    int lot = 0; // index into the line's lots
    int sequence = 0;
    QDateTime slaughtered;
    // 0 means the animal has no such record; then no DIA row is written and the reference is NULL.
    qint64 dia = 0;
    bool diaDisqualified = false;
    std::string tag;
    std::string sex;
    int teeth = 0;
    double weight[2] = {0, 0};
    Half half[2];
    std::vector<Anomaly> anomalies;
    // Empty means not classified, and classifyDestinations() then gives the animal no
    // conformities.
    std::string result; // "", "EX", "NE", "NR"
    std::string motive;
    // 0 stands for the lot's destination; read it through measuredDestination(), which makes that
    // substitution.
    int phDestination = 0;
    int finalDestination = 0;
    bool sequestered = false;
    bool unclassified = false;
    bool fixed = false; // a first-day case: random events leave it alone
};

// Lots of one line and day may share an order, so the order's head is the sum over its lots and is
// worked out in write().
struct Lot
{
    qint64 id = 0;
    qint64 order = 0;
    int sequence = 0;
    int destination = 0;
    int owner = 0;    // owner of the order
    int lotOwner = 0; // 0: the order's owner
    int property = 0; // 0: none
    bool halal = false;
    bool eras = false;
    bool pending = false; // classification not done yet
    int head = 0;
};

// The closing and later opening of one chamber for one line's day. The field chamber is an index
// into m_chambers, not the stored id.
struct Opening
{
    qint64 id = 0;
    int chamber = 0;
    // 1 selects the matured pH bounds; 0 and empty both use the ordinary ones, but empty is stored
    // as NULL.
    std::optional<int> maturation;
    QDateTime closed, opened;
    int halves = 0;
};

// Kept in m_chambers for the whole run. The id is the vector index plus one, so entries must not
// be removed or reordered.
struct ChamberInfo
{
    int id;
    int code;
    int number;
    int company;
    std::string type;
    bool active;
    // Stored address ids, one per rail, in rail order.
    std::vector<int> addresses;
};

struct Property
{
    int id;
    int owner;
    bool eras;
};

// Makes the rows for one database and is meant for a single run(), since ids and chamber lists
// keep growing. Everything random comes from m_rng, so adding, dropping or moving a draw changes
// what the later steps receive.
class Generator
{
public:
    // The arithmetic is unsigned 64-bit and wraps. The added constant means that seed 0 still
    // hands a non-zero value to Random.
    Generator(sqlite3 *db, const SamplePlantOptions &options)
        : m_db(db)
        , m_options(options)
        , m_rng(options.seed * 0x2545F4914F6CDD1DULL + 0x1234567ULL)
    {
    }

    SamplePlantSummary run()
    {
        // The days need the chambers, properties and employees that this step collects in the
        // members.
        masterData();
        prepareDayStatements();
        for (int d = 0; d < m_options.days; ++d)
            day(d, m_options.firstDate.addDays(d));
        // Runs after all days because its row takes the next free opening id and needs the opening
        // that day 0 left behind.
        sharedChamberOpening();
        widePrintShapes();
        // Comes last because it gives one registration a date with a time of day, which the
        // equality test on the date in widePrintShapes() would then miss.
        plantDayShapes();
        return m_summary;
    }

private:
    // ---- master data ----------------------------------------------------------------

    int lineHead(const LineDef &line) const
    {
        // Integer division drops the fraction: 999 head at 350 per mille gives 349650 / 1000 =
        // 349.
        const int head = m_options.head * line.sharePerMille / 1000;
        if (line.id == SamplePlant::kMainLine) {
            int rest = m_options.head;
            for (const LineDef &l : lines())
                rest -= m_options.head * l.sharePerMille / 1000;
            return head + rest;
        }
        return head;
    }

    void masterData()
    {
        // The INSERT statements name no columns, so the parameter numbers follow the column order
        // of the tables. Inserting or moving a column in the schema means renumbering the binds.
        Statement company(m_db, R"(INSERT INTO "VORAN_FIS.EMPRESA" VALUES (?1,?2,?3,?4,?5,?6,?7,?8))");
        Statement parameters(m_db, R"(INSERT INTO "VORAN_PEC.PARAMETROS" VALUES (?1,?2,?3,?4))");
        Statement warehouse(m_db, R"(INSERT INTO "VORAN_MAT.ALMOXARIFADO" VALUES (?1,?2,?3,1))");
        const QByteArray logo = companyLogo();
        for (const CompanyDef &c : companies()) {
            company.bind(1, c.code)
                .bind(2, c.name)
                .bind(3, c.tradeName)
                .bind(4, c.cnpj)
                .bind(5, c.sif)
                .bind(6, c.city)
                .bind(7, c.uf);
            if (c.logo == Logo::Bmp)
                company.bindBlob(8, logo);
            else if (c.logo == Logo::Broken)
                company.bindBlob(8, brokenLogo());
            else
                company.bindNull(8);
            company.run();
            // A company without parameters gets no row at all, which is a different case from a
            // row whose columns are NULL.
            if (c.hasParameters) {
                // Negative values in the definition mean "not set" and go in as NULL, so 0 remains
                // a real value.
                parameters.bind(1, c.code)
                    .bindOptional(2, c.bandParameter >= 0, c.bandParameter)
                    .bindOptional(3, c.issueDate >= 0, c.issueDate)
                    .bind(4, c.phNote ? c.phNote : "");
                parameters.run();
            }
            warehouse.bind(1, warehouseCode(c.code))
                .bind(2, c.code)
                .bind(3, QStringLiteral("Câmaras Frias - %1").arg(QString::fromUtf8(c.tradeName)));
            warehouse.run();
        }

        Statement line(m_db, R"(INSERT INTO "VORAN_PCP.LINHA_PRODUCAO" VALUES (?1,?2,?3,?4,?5,?6,?7,?8))");
        for (const LineDef &l : lines()) {
            line.bind(1, l.id)
                .bind(2, l.company)
                .bind(3, l.description)
                .bind(4, l.processType)
                .bind(5, l.active)
                .bind(6, l.sif ? l.sif : "")
                .bind(7, l.place ? l.place : "");
            // Uses the same minimum of 1 as line(), so the stored head agrees with what the day
            // generates. The NULL branch is needed because SQLite keeps the previous row's binding
            // when a statement is run again.
            if (l.sharePerMille > 0)
                line.bind(8, std::max(lineHead(l), 1));
            else
                line.bindNull(8);
            line.run();
        }

        Statement dest(m_db, R"(INSERT INTO "VORAN_PEC.DESTINO_ABATE" VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11))");
        for (const DestinationDef &d : destinations()) {
            // A pH limit of 0 or less means no limit and becomes NULL; withinBounds() reads the
            // definitions the same way.
            dest.bind(1, d.id)
                .bind(2, d.sigla)
                .bind(3, d.description)
                .bind(4, d.type)
                .bind(5, d.active)
                .bind(6, d.priority)
                .bind(7, d.traceClass ? d.traceClass : "")
                .bindOptional(8, d.minPh > 0, d.minPh)
                .bindOptional(9, d.maxPh > 0, d.maxPh)
                .bindOptional(10, d.minPhMatured > 0, d.minPhMatured)
                .bindOptional(11, d.maxPhMatured > 0, d.maxPhMatured);
            dest.run();
        }

        Statement typ(m_db, R"(INSERT INTO "VORAN_PEC.TIPIFICACAO_GADO" VALUES (?1,?2,?3,?4,?5,?6))");
        for (const TypificationDef &t : typifications()) {
            typ.bind(1, t.id)
                .bind(2, t.sigla)
                .bind(3, t.description)
                .bind(4, t.sex ? t.sex : "")
                .bind(5, t.rendering)
                .bind(6, t.reason ? t.reason : "");
            typ.run();
        }

        Statement mot(m_db, R"(INSERT INTO "VORAN_PEC.MOTIVO_DESCLASSIFICACAO" VALUES (?1,?2,?3))");
        for (const MotiveDef &m : motives()) {
            mot.bind(1, m.code).bind(2, m.sigla).bind(3, m.description);
            mot.run();
        }

        Statement point(m_db, R"(INSERT INTO "VORAN_PEC.PONTO_CONTROLE" VALUES (?1,?2,?3))");
        for (const PointDef &p : controlPoints()) {
            // Points without an order get NULL here, while pointOrder() works with the number in
            // the definition.
            point.bind(1, p.code).bind(2, p.description).bindOptional(3, p.order > 0, p.order);
            point.run();
        }

        entities();
        chambers();
    }

    // Gives each company its own warehouse: company 2 has 21 and company 12 has 121. Both address
    // inserts must use it so that rails refer to an existing warehouse.
    static int warehouseCode(int company) { return company * 10 + 1; }

    // Writes owners, their farms and the employees. Owner id n must land at position n - 1 of
    // m_ownerProperties, because makeLots() looks it up that way.
    void entities()
    {
        Statement entity(m_db, R"(INSERT INTO "VORAN_VEN.ENTIDADE" VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9))");
        Statement property(m_db, R"(INSERT INTO "VORAN_PEC.PROPRIEDADE_RURAL" VALUES (?1,?2,?3,?4,?5,?6))");
        int propertyId = 0;
        for (int id = 1; id <= kOwners; ++id) {
            // Owners 8, 16, 24, 32 and 40 are firms; the rest are persons.
            const bool firm = id % 8 == 0;
            std::string name;
            if (firm) {
                // Id 8 takes name 0 and id 16 takes name 1; the remainder starts the list again if
                // it is shorter than the number of firms.
                name = firmNames()[size_t(id / 8 - 1) % firmNames().size()];
            } else {
                name = std::string(m_rng.pick(firstNames())) + ' ' + m_rng.pick(surnames());
                if (m_rng.chance(0.6))
                    name += std::string(" ") + m_rng.pick(surnames());
            }
            const PlaceDef &place = m_rng.pick(places());
            const std::string document = firm
                ? digits(m_rng, 2) + "." + digits(m_rng, 3) + "." + digits(m_rng, 3) + "/0001-" + digits(m_rng, 2)
                : digits(m_rng, 3) + "." + digits(m_rng, 3) + "." + digits(m_rng, 3) + "-" + digits(m_rng, 2);
            entity.bind(1, id)
                .bind(2, 1000 + id)
                .bind(3, name)
                .bind(4, firm ? "J" : "F")
                .bind(5, document)
                .bind(6, place.city)
                .bind(7, place.uf)
                .bind(8, 1)
                .bind(9, 0);
            entity.run();
            m_ownerProperties.emplace_back();
            // At least one farm per owner: makeLots() draws from this list without checking
            // whether it is empty.
            const int count = m_rng.range(1, 3);
            for (int k = 0; k < count; ++k) {
                // Most farms share the owner's town, while the rest get a place of their own.
                const PlaceDef &farmPlace = m_rng.chance(0.7) ? place : m_rng.pick(places());
                const bool eras = m_rng.chance(0.7);
                ++propertyId;
                // Town and state are left blank whenever id + k is a multiple of 11: the first
                // farm of owner 11, the second of owner 10 or the third of owner 9, where they
                // have that many.
                property.bind(1, propertyId)
                    .bind(2, id)
                    .bind(3, m_rng.pick(farmNames()))
                    .bind(4, (id + k) % 11 == 0 ? "" : farmPlace.city)
                    .bind(5, (id + k) % 11 == 0 ? "" : farmPlace.uf)
                    .bind(6, eras ? "ERAS-" + digits(m_rng, 6) : std::string());
                property.run();
                m_properties.push_back({propertyId, id, eras});
                // Stores the index into m_properties, not the farm's id, which is one higher.
                m_ownerProperties.back().push_back(int(m_properties.size()) - 1);
            }
        }
        int id = kOwners;
        for (const char *name : employeeNames()) {
            ++id;
            entity.bind(1, id)
                .bind(2, 1000 + id)
                .bind(3, name)
                .bind(4, "F")
                .bind(5, digits(m_rng, 3) + "." + digits(m_rng, 3) + "." + digits(m_rng, 3) + "-" + digits(m_rng, 2))
                .bind(6, "Barretos")
                .bind(7, "SP")
                .bind(8, 0)
                .bind(9, 1);
            entity.run();
            // Entity ids, drawn at random for chamber openings and taken in turn for anomalies.
            m_employees.push_back(id);
        }
    }

    // Inserts a chamber with its rails and appends it to m_chambers. It needs both insert
    // statements in place, so it can only be called while chambers() is running.
    void addChamber(int company, const char *type, bool active, const QString &description, double temperature)
    {
        ChamberInfo c;
        c.id = int(m_chambers.size()) + 1;
        c.company = company;
        // Numbers run separately within each company, and the code combines both: the third
        // chamber of company 2 gets 2003.
        c.number = ++m_chamberNumbers[company];
        c.code = company * 1000 + c.number;
        c.type = type;
        c.active = active;
        Statement &chamber = *m_insertChamber;
        chamber.bind(1, c.id)
            .bind(2, c.code)
            .bind(3, c.number)
            .bind(4, description)
            .bind(5, type)
            .bind(6, active ? 1 : 0)
            .bind(7, kChamberCapacity)
            .bind(8, temperature);
        chamber.run();
        Statement &address = *m_insertAddress;
        for (int r = 1; r <= kRailsPerChamber; ++r) {
            const int id = ++m_addressId;
            char text[32];
            // Chamber number 3 and rail 8 give "C03-T08".
            std::snprintf(text, sizeof text, "C%02d-T%02d", c.number, r);
            address.bind(1, id).bind(2, warehouseCode(company)).bind(3, c.id).bind(4, text).bind(5, 1);
            address.run();
            c.addresses.push_back(id);
        }
        m_chambers.push_back(std::move(c));
    }

    // Creates the chambers of each line with a share and then the special ones of two companies.
    // No random draws are made here, so the layout depends on the head count and the definitions
    // alone.
    void chambers()
    {
        m_insertChamber.emplace(m_db, R"(INSERT INTO "VORAN_MAT.CAMARA" VALUES (?1,?2,?3,?4,?5,?6,?7,?8))");
        m_insertAddress.emplace(m_db, R"(INSERT INTO "VORAN_MAT.ENDERECO_ALMOXARIFADO" VALUES (?1,?2,?3,?4,?5))");
        for (const CompanyDef &company : companies()) {
            for (const LineDef &l : lines()) {
                if (l.company != company.code || l.sharePerMille == 0)
                    continue;
                // Regular chambers for the day's halves, plus one spare.
                const int regular = std::max(l.id == SamplePlant::kMainLine ? 3 : 2,
                                             (2 * lineHead(l) + kChamberCapacity - 1) / kChamberCapacity);
                // The count of regular chambers rounds up: 500 head are 1000 halves, and (1000 +
                // 319) / 320 gives 4. The loop runs to regular inclusive, which adds the spare as
                // the last entry; hangInChambers() relies on that position.
                for (int k = 0; k <= regular; ++k) {
                    m_lineChambers[l.id].push_back(int(m_chambers.size()));
                    // The description shows the next number, since addChamber() advances the
                    // counter only once it is called. For the first chamber that is 0 + 1, printed
                    // as 01.
                    addChamber(company.code, "C", true,
                               QStringLiteral("Câmara de Resfriamento %1")
                                   .arg(m_chamberNumbers[company.code] + 1, 2, 10, QLatin1Char('0')),
                               0.0 + (k % 3) * 0.5);
                }
            }
            if (company.code == SamplePlant::kCompanyWithBands) {
                // The index is taken before the call because the new chamber will land at the
                // current end of the vector.
                m_inactiveChamber = int(m_chambers.size());
                addChamber(company.code, "C", false,
                           QStringLiteral("Câmara de Resfriamento %1 (manutenção)")
                               .arg(m_chamberNumbers[company.code] + 1, 2, 10, QLatin1Char('0')),
                           1.0);
                m_sequesterChamber[company.code] = int(m_chambers.size());
                addChamber(company.code, "S", true, QStringLiteral("Câmara de Sequestro"), 0.0);
                addChamber(company.code, "E", true, QStringLiteral("Câmara de Estocagem de Congelados"), -18.0);
                addChamber(company.code, "T", true, QStringLiteral("Túnel de Congelamento 01"), -30.0);
            } else if (company.code == SamplePlant::kCompanyWithoutBands) {
                // Other companies have no entry in this map, and their sequestered animals hang in
                // the regular chambers.
                m_sequesterChamber[company.code] = int(m_chambers.size());
                addChamber(company.code, "S", true, QStringLiteral("Câmara de Sequestro"), 0.0);
            }
        }
        m_insertChamber.reset();
        m_insertAddress.reset();
    }

    // ---- one slaughter day ----------------------------------------------------------

    void prepareDayStatements()
    {
        // Statements are prepared once and reused for each row of every day. SQLite resolves table
        // names while preparing, so the tables must already exist.
        m_order.emplace(m_db, R"(INSERT INTO "VORAN_PEC.ORDEM_COMPRA_GADO" VALUES (?1,?2,?3,?4,?5,?6,?7,?8))");
        m_lot.emplace(m_db, R"(INSERT INTO "VORAN_PEC.LOTE_ABATE" VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9))");
        m_dia.emplace(m_db, R"(INSERT INTO "VORAN_PEC.DIA" VALUES (?1,?2,?3,?4,?5))");
        m_registration.emplace(m_db, R"(INSERT INTO "VORAN_PEC.REGISTRO_ABATE" VALUES
            (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,?24,?25,?26))");
        m_conformity.emplace(m_db, R"(INSERT INTO "VORAN_PEC.CONFORMIDADE_DESTINO" VALUES (?1,?2,?3,?4,?5))");
        m_anomaly.emplace(m_db, R"(INSERT INTO "VORAN_PEC.HISTORICO_ANOMALIA" VALUES (?1,?2,?3,?4,?5,?6,?7,?8))");
        m_opening.emplace(
            m_db, R"(INSERT INTO "VORAN_PEC.HISTORICO_ABERTURA_CAMARA" VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11))");
        m_item.emplace(m_db,
                       R"(INSERT INTO "VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM" VALUES (?1,?2,?3,?4,?5,?6,?7,?8))");
    }

    void day(int dayIndex, const QDate &date)
    {
        // Lines of the same company continue one numbering of lots within the day; a new day
        // starts again at 1.
        std::map<int, int> lotSequence; // per company
        for (const LineDef &l : lines()) {
            // A line that is inactive but has a share still received chambers, yet never gets
            // animals.
            if (l.sharePerMille == 0 || !l.active)
                continue;
            line(l, dayIndex, date, lotSequence[l.company]);
        }
    }

    // Working state of one line on one day, passed from step to step. The animals refer to lots
    // and openings by index, so those vectors may grow but must not be reordered.
    struct LineDay
    {
        const LineDef *line;
        const CompanyDef *company;
        bool bands;
        bool first; // the first day carries every special situation
        QDate date;
        std::vector<Lot> lots;
        std::vector<Animal> animals;
        std::vector<Opening> openings;
        // Maps an index in m_chambers to an index in openings; a chamber without an opening has no
        // entry.
        std::map<int, int> openingOfChamber;
    };

    int pickLotDestination(int company)
    {
        // Repeated entries act as weights: destination 1 fills 6 of 22 places, about 27 percent,
        // and in the second table destination 3 fills 4 of 10.
        static const int plant1[] = {1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 3, 3, 3, 4, 5, 7, 7, 9, 11, 17, 17, 17};
        static const int others[] = {3, 3, 3, 3, 11, 17, 17, 17, 6, 13};
        return company <= 2 ? plant1[m_rng.below(int(std::size(plant1)))] : others[m_rng.below(int(std::size(others)))];
    }

    // Runs one line's day. Each step reads what earlier ones left: classify() needs the anomalies,
    // openChambers() the chambers, measurePh() the openings and the recorded destinations, and
    // finalDestinations() the pH. Nothing reaches the database before write().
    void line(const LineDef &l, int dayIndex, const QDate &date, int &lotSequence)
    {
        LineDay ld;
        ld.line = &l;
        for (const CompanyDef &c : companies())
            if (c.code == l.company)
                ld.company = &c;
        ld.bands = ld.company->bandParameter == 1;
        ld.first = dayIndex == 0;
        ld.date = date;

        // A small share may round down to 0, and such a line still slaughters one animal, so the
        // day's total can exceed the requested head.
        const int head = std::max(lineHead(l), 1);
        makeLots(ld, head, lotSequence);
        makeAnimals(ld);
        randomAnomalies(ld);
        // Has to come after the random anomalies, which it clears from the chosen animals, and
        // before classification, which must see the replacements.
        if (ld.first)
            specialSituations(ld);
        classify(ld);
        classifyDestinations(ld);
        hangInChambers(ld);
        openChambers(ld);
        measurePh(ld);
        finalDestinations(ld);
        write(ld);
    }

    void makeLots(LineDay &ld, int head, int &lotSequence)
    {
        // About 30 head per lot: 100 head give 3 lots. The main line has at least two, so that its
        // first lot and its pending last lot are different ones on the first day.
        const int count = std::max(ld.line->id == SamplePlant::kMainLine ? 2 : 1, int(std::lround(head / 30.0)));
        std::vector<int> sizes(size_t(count), head / count);
        // The remainder goes to the first lots one by one, so 100 head in 3 lots start as 34, 33
        // and 33.
        for (int i = 0; i < head % count; ++i)
            ++sizes[size_t(i)];
        for (int i = 0; i + 1 < count; ++i) { // lots differ: move a few head between neighbours
            // At most all but one animal leave the later lot, so it is not emptied, and the inner
            // maximum covers a lot that already has none. The total stays the same.
            const int shift = std::min(m_rng.range(0, 6), std::max(0, sizes[size_t(i + 1)] - 1));
            sizes[size_t(i)] += shift;
            sizes[size_t(i + 1)] -= shift;
        }
        int previousOwner = 0;
        qint64 previousOrder = 0;
        for (int i = 0; i < count; ++i) {
            Lot lot;
            lot.id = ++m_lotId;
            lot.sequence = ++lotSequence;
            lot.head = sizes[size_t(i)];
            lot.destination = pickLotDestination(ld.line->company);
            if (ld.first && i == 0) {
                // Destinations with every kind of pH bounds and traceability on the first day.
                static const std::map<int, int> firstLotDestination = {{2, kHilton}, {5, kMi}, {6, kRussia}, {7, kEgito}};
                // Replaces the destination after it was drawn, so the override does not shift the
                // random stream.
                if (const auto it = firstLotDestination.find(ld.line->id); it != firstLotDestination.end())
                    lot.destination = it->second;
            }
            // Continues the previous lot's order and takes over its owner. Both variables start at
            // 0 on each call, so an order never spans two lines or days.
            if (previousOrder && m_rng.chance(0.3)) {
                lot.order = previousOrder;
                lot.owner = previousOwner;
            } else {
                lot.order = ++m_orderId;
                lot.owner = m_rng.range(1, kOwners);
            }
            previousOrder = lot.order;
            previousOwner = lot.owner;
            int propertyOwner = lot.owner;
            if (m_rng.chance(0.1)) { // bought under the order from a partner's farm
                // The farm is then picked from the partner's list instead of the order owner's.
                lot.lotOwner = m_rng.range(1, kOwners);
                propertyOwner = lot.lotOwner;
            }
            const auto &candidates = m_ownerProperties[size_t(propertyOwner - 1)];
            // Three lots in a hundred start without a farm; a trace destination can still give
            // them one further down.
            if (!m_rng.chance(0.03)) {
                const Property &p = m_properties[size_t(candidates[size_t(m_rng.below(int(candidates.size())))])];
                lot.property = p.id;
                lot.eras = p.eras;
            }
            const DestinationDef &d = destination(lot.destination);
            // No draw is made when the destination requires it, so the number of draws depends on
            // the destination.
            lot.halal = d.needsHalal || m_rng.chance(0.12);
            // Switches to the first ERAS farm of the same owner. If that owner has none, the lot
            // stays untraceable and its animals fail the trace check in classify().
            if (d.needsTrace && !lot.eras && m_rng.chance(0.8)) { // trace markets buy from ERAS farms
                for (int idx : candidates) {
                    if (m_properties[size_t(idx)].eras) {
                        lot.property = m_properties[size_t(idx)].id;
                        lot.eras = true;
                        break;
                    }
                }
            }
            ld.lots.push_back(lot);
        }
        if (ld.first && ld.line->id == 7) {
            ld.lots.back().property = 0; // bought without a farm on record
            ld.lots.back().eras = false;
        }
        if (ld.first && ld.line->id == SamplePlant::kMainLine) {
            // First lot: halal-slaughtered, traceable EU lot, so its halves conform for
            // nearly every destination (status texts over 100 characters).
            Lot &showcase = ld.lots.front();
            showcase.destination = 1;
            showcase.halal = true;
            // Takes the first ERAS farm of any owner and replaces the lot's owner as well, so that
            // farm and owner match.
            for (const Property &p : m_properties) {
                if (p.eras) {
                    showcase.property = p.id;
                    showcase.owner = p.owner;
                    showcase.lotOwner = 0;
                    showcase.eras = true;
                    break;
                }
            }
            ld.lots.back().pending = true; // last lot of the day: not classified yet
        }
    }

    void makeAnimals(LineDay &ld)
    {
        // Head counts are added up from the lots, because they were shifted between neighbours.
        const int total = [&] {
            int n = 0;
            for (const Lot &l : ld.lots)
                n += l.head;
            return n;
        }();
        const QDateTime start(ld.date, QTime(6, 0), Qt::UTC); // UTC: wall-clock arithmetic without daylight saving
        // Spreads the animals over nine hours: 500 head are 64 seconds apart, from 06:00:00 to
        // 14:52:16. Above 32400 head the step would be 0 and all would share one time.
        const qint64 step = total > 0 ? (9 * 3600) / total : 0;
        int sequence = 0;
        for (size_t li = 0; li < ld.lots.size(); ++li) {
            const Lot &lot = ld.lots[li];
            const DestinationDef &d = destination(lot.destination);
            for (int k = 0; k < lot.head; ++k) {
                Animal a;
                a.id = ++m_registrationId;
                a.lot = int(li);
                a.sequence = ++sequence;
                a.slaughtered = start.addSecs(qint64(sequence - 1) * step);
                a.tag = digits(m_rng, 7);
                // Lots for a trace destination have all their animals traceable, others about 60
                // percent. The 2 percent then skipped supply the cases of a missing record.
                const bool traceable = lot.eras && (d.needsTrace || m_rng.chance(0.6));
                if (traceable && !m_rng.chance(0.02)) {
                    a.dia = ++m_diaId;
                    a.diaDisqualified = m_rng.chance(0.015);
                }
                // One draw against rising limits, so the differences are the shares: 35, 30, 10,
                // 3, 11 and 11 percent. A draw of 0.70 gives typification 3.
                const double sexDraw = m_rng.unit();
                int typ;
                if (sexDraw < 0.35)
                    typ = 1;
                else if (sexDraw < 0.65)
                    typ = 2;
                else if (sexDraw < 0.75)
                    typ = 3;
                else if (sexDraw < 0.78)
                    typ = 4;
                else if (sexDraw < 0.89)
                    typ = 5;
                else
                    typ = 6;
                a.sex = typification(typ).sex;
                // The list holds the weights: 4 comes up three times in eight, 2 twice and the
                // others once.
                a.teeth = std::array{0, 2, 2, 4, 4, 4, 6, 8}[size_t(m_rng.below(8))];
                if (typ == 6)
                    a.teeth = std::max(a.teeth, 6);
                a.half[0].typification = a.half[1].typification = typ;
                // Replaces the typification after sex and teeth were derived from the original
                // one, so a condemned animal still has plausible values. Code 7 covers both
                // halves, and code 8 just one where halves are classified apart.
                if (m_rng.chance(0.004)) {
                    a.half[0].typification = a.half[1].typification = 7;
                } else if (ld.bands && m_rng.chance(0.004)) {
                    a.half[m_rng.below(2)].typification = 8;
                }
                // Each side is drawn separately, so the two weights of an animal differ; values
                // outside 85 to 175 are cut to those limits.
                for (double &w : a.weight)
                    w = round2(std::clamp(m_rng.normal(a.sex == "F" ? 112.0 : 128.0, 11.0), 85.0, 175.0));
                ld.animals.push_back(std::move(a));
            }
        }
    }

    std::string randomBand(const LineDay &ld) { return ld.bands ? (m_rng.chance(0.5) ? "A" : "B") : "AB"; }

    // Records one anomaly. The word "both" is a request and is never stored: it becomes an A and a
    // B entry where the company uses bands, and a single AB entry elsewhere.
    void addAnomaly(const LineDay &ld, Animal &a, const std::string &band, const char *point, int code, const char *result)
    {
        if (band == "both" && ld.bands) {
            a.anomalies.push_back({"A", point, code, result});
            a.anomalies.push_back({"B", point, code, result});
        } else {
            a.anomalies.push_back({band == "both" ? "AB" : band, point, code, result});
        }
    }

    void randomAnomalies(LineDay &ld)
    {
        // The repeated codes in the next table make some reasons more frequent than others.
        static const char *const slaughterPoints[] = {"SANG", "ESF", "EVI", "TOA", "TIP"};
        static const int slaughterCodes[] = {1, 1, 1, 2, 2, 3, 4, 5, 5, 6, 7, 12, 13, 15, 18, 18, 19, 20, 21, 22};
        static const int chamberCodes[] = {1, 5, 6, 7, 16};
        for (Animal &a : ld.animals) {
            const Lot &lot = ld.lots[size_t(a.lot)];
            const bool traceMarket = destination(lot.destination).needsTrace;
            // Uses the same condition as the trace check in classify(), so the history shows an
            // entry for an animal rejected there.
            if (traceMarket && (a.dia == 0 || a.diaDisqualified))
                addAnomaly(ld, a, "both", "REC", a.dia == 0 ? 9 : 10, "NR");
            if (m_rng.chance(0.12)) {
                const double r = m_rng.unit();
                // Half of these are "EX", 45 percent "NE" and 5 percent "NR". Entries with "EX" go
                // into the history but do not disqualify anything.
                addAnomaly(ld, a, randomBand(ld), slaughterPoints[m_rng.below(5)],
                           slaughterCodes[m_rng.below(int(std::size(slaughterCodes)))],
                           r < 0.5        ? "EX"
                               : r < 0.95 ? "NE"
                                          : "NR");
            }
            if (a.teeth >= 6 && m_rng.chance(0.3))
                addAnomaly(ld, a, "both", "TIP", 11, "EX");
            if (m_rng.chance(0.04))
                addAnomaly(ld, a, randomBand(ld), "CAM", chamberCodes[m_rng.below(5)], m_rng.chance(0.6) ? "NE" : "EX");
            if (m_rng.chance(0.01)) {
                addAnomaly(ld, a, randomBand(ld), "AUD", m_rng.chance(0.5) ? 15 : 3, "NE");
                // Makes hangInChambers() move both halves to the company's sequester chamber, if
                // it has one.
                a.sequestered = true;
            }
            if (m_rng.chance(0.005)) {
                addAnomaly(ld, a, "both", "SIF", 13, "NR");
                a.sequestered = true;
            }
        }
    }

    // Fixed cases on the first day, placed on animals of the classified lots.
    void specialSituations(LineDay &ld)
    {
        // The pointers go into ld.animals, so that vector must not grow while the pool is in use.
        std::vector<Animal *> pool;
        for (Animal &a : ld.animals)
            if (!ld.lots[size_t(a.lot)].pending)
                pool.push_back(&a);
        // The cases below use positions up to 9, so a smaller pool gets none at all.
        if (pool.size() < 10)
            return;
        // Resets an animal so that the chosen case is its one peculiarity, and marks it fixed,
        // which keeps later random events off it. A second call for the same index would wipe the
        // case just added.
        auto fresh = [&](size_t i) -> Animal & {
            Animal &a = *pool[i];
            a.fixed = true;
            a.anomalies.clear();
            a.sequestered = false;
            a.half[0].typification = a.half[1].typification = a.sex == "F" ? 5 : 2;
            // Without this record, a lot for a trace destination would have the animal rejected
            // before its own case could show.
            if (ld.lots[size_t(a.lot)].eras && a.dia == 0)
                a.dia = ++m_diaId;
            a.diaDisqualified = false;
            return a;
        };
        if (ld.line->id == SamplePlant::kMainLine) {
            // Two teeth keep it within the limit of 4 that classifyDestinations() sets for
            // kHilton.
            fresh(0).teeth = 2;                             // conforming for nearly every destination
            addAnomaly(ld, fresh(1), "A", "ESF", 1, "NE");  // order < 7: side A non-conforming
            addAnomaly(ld, fresh(2), "A", "CAM", 5, "NR");  // order >= 7: still conforming
            addAnomaly(ld, fresh(3), "B", "AUD", 15, "NE"); // point without order
            addAnomaly(ld, fresh(4), "A", "SIF", 13, "NR"); // point missing from the view
            Animal &many = fresh(5);                        // anomaly lists over 40 characters
            // All "EX" at this point, so the long list does not disqualify the half at the
            // chamber.
            for (int code : {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 15, 17, 18, 19, 20, 21, 22})
                addAnomaly(ld, many, "A", "CAM", code, "EX");
            for (int code : {2, 3, 4, 8, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 99})
                addAnomaly(ld, many, "A", "PH", code, code == 8 ? "NE" : "EX");
            addAnomaly(ld, fresh(6), "B", "TIP", 11, "NR");
            Animal &condemned = fresh(7); // total condemnation, long reason
            condemned.half[0].typification = condemned.half[1].typification = 7;
            fresh(8).half[1].typification = 8; // one half condemned
            // Set before classify(), which only adds condemned halves where bands are used and so
            // leaves this one in place.
            fresh(9).half[1].rendering = true; // condemned at the chamber
        } else if (ld.company->code == SamplePlant::kCompanyWithoutBands) {
            addAnomaly(ld, fresh(0), "AB", "ESF", 2, "NE");
            addAnomaly(ld, fresh(1), "AB", "CAM", 6, "NE");
            addAnomaly(ld, fresh(2), "AB", "AUD", 3, "NR");
            fresh(3).unclassified = true;
        } else if (ld.company->code == SamplePlant::kCompanyWithoutParameters) {
            addAnomaly(ld, fresh(0), "AB", "EVI", 5, "NE");
        }
    }

    static bool disqualifying(const Anomaly &an) { return an.result == "NR" || an.result == "NE"; }

    // The comparison is exact: "AB" does not count for either side in a company with bands.
    static bool appliesTo(const Anomaly &an, int side, bool bands)
    {
        return bands ? an.band == (side == 0 ? "A" : "B") : an.band == "AB";
    }

    // Turns anomalies into flags per half and one result per animal. The flags are set for
    // unclassified animals as well, but those keep an empty result.
    void classify(LineDay &ld)
    {
        for (Animal &a : ld.animals) {
            const Lot &lot = ld.lots[size_t(a.lot)];
            const bool unclassified = lot.pending || a.unclassified || (m_rng.chance(0.004) && !a.fixed);
            for (int side = 0; side < 2; ++side) {
                Half &h = a.half[side];
                for (const Anomaly &an : a.anomalies) {
                    if (!appliesTo(an, side, ld.bands) || !disqualifying(an))
                        continue;
                    // Orders below 7, including the 0 of a point without order, count as
                    // slaughter. From 7 on, only "CAM" has an effect here.
                    if (pointOrder(an.point) < 7)
                        h.disqualifiedAtSlaughter = true;
                    else if (an.point == "CAM")
                        h.disqualifiedAtChamber = true;
                }
            }
            // Condemned at the chamber: per half where the company classifies halves.
            const bool condemn = m_rng.chance(0.004) && !a.fixed;
            // Without bands a carcass is condemned as a whole, so a mark on either half spreads to
            // both.
            if (ld.bands) {
                if (condemn)
                    a.half[m_rng.below(2)].rendering = true;
            } else {
                const bool any = condemn || a.half[0].rendering || a.half[1].rendering;
                a.half[0].rendering = a.half[1].rendering = any;
            }
            if (unclassified)
                continue;
            const bool traceMarket = destination(lot.destination).needsTrace;
            // The trace check comes first and hides other reasons: such an animal is "NR" whatever
            // its anomalies say.
            if (traceMarket && (a.dia == 0 || a.diaDisqualified)) {
                a.result = "NR";
                a.motive = a.dia == 0 ? "SISB" : "DIA";
                continue;
            }
            a.result = "EX";
            // The first match in list order decides, not the gravest: "NE" followed by "NR" gives
            // "NE". Either band can supply it, because the result belongs to the whole animal.
            for (const Anomaly &an : a.anomalies) {
                if (disqualifying(an) && pointOrder(an.point) < 7) {
                    a.result = an.result;
                    const MotiveDef *m = motive(an.code);
                    a.motive = m ? m->sigla : "";
                    break;
                }
            }
        }
    }

    // Divides the slots into consecutive blocks of about equal size. With 3 chambers and 12 slots,
    // slots 0 to 3 go to the first and slot 11 to 33 / 12 = 2, the last; a slot below slotCount
    // never passes the end.
    int chamberAt(const std::vector<int> &regular, qint64 slot, qint64 slotCount)
    {
        return regular[size_t(slot * qint64(regular.size()) / std::max<qint64>(slotCount, 1))];
    }

    // Takes an index into m_chambers and returns the stored id of a random rail.
    int addressIn(int chamber)
    {
        const auto &addresses = m_chambers[size_t(chamber)].addresses;
        return addresses[size_t(m_rng.below(int(addresses.size())))];
    }

    // Gives each half a chamber and then an address. The addresses need their own loop at the end
    // because the first-day cases still move halves.
    void hangInChambers(LineDay &ld)
    {
        const std::vector<int> &own = m_lineChambers[ld.line->id];
        const std::vector<int> regular(own.begin(), own.end() - 1);
        const int spare = own.back();
        const qint64 slotCount = qint64(ld.animals.size()) * 2;
        const int n = int(ld.animals.size());
        for (int i = 0; i < n; ++i) {
            Animal &a = ld.animals[size_t(i)];
            const auto sequester = m_sequesterChamber.find(ld.company->code);
            if (a.sequestered && sequester != m_sequesterChamber.end()) {
                a.half[0].chamber = a.half[1].chamber = sequester->second;
            } else {
                // Two slots per animal, so a block border can fall between its sides. With 5
                // animals and 3 chambers, the fourth has slots 6 and 7, which give 18 / 10 = 1 and
                // 21 / 10 = 2.
                a.half[0].chamber = chamberAt(regular, 2 * i, slotCount);
                a.half[1].chamber = chamberAt(regular, 2 * i + 1, slotCount);
                if (ld.bands && m_rng.chance(0.01))
                    a.half[1].chamber = spare;
            }
        }
        if (ld.first && n >= 12) {
            if (ld.line->id == SamplePlant::kMainLine) {
                ld.animals[size_t(n / 2)].half[1].chamber = spare; // side B apart from side A
                ld.animals[size_t(n / 2 + 1)].half[1].chamber = spare;
            } else if (ld.company->code == SamplePlant::kCompanyWithoutBands) {
                for (int i = n - 3; i < n; ++i) // a chamber of side-B halves only
                    ld.animals[size_t(i)].half[1].chamber = spare;
            } else if (ld.line->id == 2 && m_inactiveChamber >= 0) {
                for (int i = 0; i < 4; ++i) // hung before the chamber was deactivated
                    ld.animals[size_t(n - 1 - i)].half[0].chamber = ld.animals[size_t(n - 1 - i)].half[1].chamber =
                        m_inactiveChamber;
            }
        }
        for (Animal &a : ld.animals) {
            a.half[0].address = addressIn(a.half[0].chamber);
            // A half in another chamber needs its own address. In the same chamber it may go
            // without one, and NULL then means that it hangs with side A.
            if (a.half[1].chamber != a.half[0].chamber || m_rng.chance(0.6))
                a.half[1].address = addressIn(a.half[1].chamber);
            else
                a.half[1].address = 0; // hangs with side A: no address of its own
        }
    }

    // Creates one opening per chamber used that day and links the halves to it. The maps are
    // sorted by chamber, so a separate list keeps the order of first use, which decides the
    // opening ids.
    void openChambers(LineDay &ld)
    {
        const std::vector<int> &own = m_lineChambers[ld.line->id];
        std::map<int, QDateTime> lastIn;
        std::map<int, int> halves;
        std::vector<int> order;
        for (const Animal &a : ld.animals) {
            for (const Half &h : a.half) {
                if (!lastIn.count(h.chamber))
                    order.push_back(h.chamber);
                // Animals run in order of slaughter, so the last assignment is the latest time.
                lastIn[h.chamber] = a.slaughtered;
                ++halves[h.chamber];
            }
        }
        const bool main = ld.first && ld.line->id == SamplePlant::kMainLine;
        // Leaves one used chamber without an opening on the first day; its halves therefore have
        // no pH and no item rows.
        const int withoutHistory = main ? own[own.size() - 2] : -1; // last regular chamber
        for (int chamber : order) {
            if (chamber == withoutHistory)
                continue;
            Opening o;
            o.id = ++m_openingId;
            o.chamber = chamber;
            o.halves = halves[chamber];
            // Closes 45 to 60 minutes after the last animal and then drops the seconds: 14:52:16
            // plus 45 minutes and 100 seconds is 15:38:56, kept as 15:38:00.
            o.closed = lastIn[chamber].addSecs(45 * 60 + m_rng.range(0, 900));
            o.closed = o.closed.addSecs(-o.closed.time().second());
            const double r = m_rng.unit();
            // 70 percent not matured, 27 percent matured and 3 percent unknown. The first-day
            // cases below then replace the drawn value.
            o.maturation = r < 0.70 ? std::optional<int>(0) : r < 0.97 ? std::optional<int>(1) : std::nullopt;
            if (main && chamber == own[0])
                o.maturation = 0;
            else if (main && chamber == own[1])
                o.maturation = 1;
            else if (ld.first && ld.line->id == 2 && chamber == own[0])
                o.maturation = std::nullopt;
            qint64 minutes;
            // Matured chambers stay closed for 48 to 72 hours and the others for 24 to 30. An
            // empty maturation does not equal 1 and takes the shorter range.
            if (main && chamber == own[0])
                minutes = 24 * 60 + 30; // R10 header: 24:30
            else if (o.maturation == 1)
                minutes = m_rng.range(48 * 60, 72 * 60);
            else
                minutes = m_rng.range(24 * 60, 30 * 60);
            o.opened = o.closed.addSecs(minutes * 60);
            ld.openingOfChamber[chamber] = int(ld.openings.size());
            ld.openings.push_back(o);
            // Kept for sharedChamberOpening(), which runs after all days are written.
            if (main && chamber == own[1])
                m_sharedOpening = o;
        }
        for (Animal &a : ld.animals)
            for (Half &h : a.half) {
                const auto it = ld.openingOfChamber.find(h.chamber);
                h.opening = it == ld.openingOfChamber.end() ? -1 : it->second;
            }
    }

    // Conformity after classification and at the chamber, and the destinations the
    // registration records before the pH is measured.
    void classifyDestinations(LineDay &ld)
    {
        for (Animal &a : ld.animals) {
            const Lot &lot = ld.lots[size_t(a.lot)];
            const bool traceOk = a.dia != 0 && !a.diaDisqualified;
            for (Half &h : a.half) {
                // Animals without a result and halves with a condemned typification get no
                // conformities, and their destinations stay 0. A result of "NR" or "NE" does go
                // on, since destinations that are not for export may still accept the half.
                if (a.result.empty() || typification(h.typification).rendering)
                    continue;
                for (const DestinationDef &d : destinations()) {
                    const bool conforms = d.active && (!d.needsTrace || traceOk) && (!d.needsHalal || lot.halal)
                        && (!d.export_ || !h.disqualifiedAtSlaughter) && (d.id != kHilton || a.teeth <= 4);
                    // Chamber findings and condemnation clear the flag but keep the entry, so the
                    // table shows where the half lost its conformity.
                    if (conforms)
                        h.conformity.push_back({d.id, !h.rendering && (!d.export_ || !h.disqualifiedAtChamber), false});
                }
                const bool keepsLot = std::any_of(h.conformity.begin(), h.conformity.end(),
                                                  [&](const Conformity &c) { return c.destination == lot.destination; });
                // A half that still fits its lot records the destination in about 30 percent of
                // cases, and 0 otherwise means unchanged. One that no longer fits moves to its
                // best alternative, or to 0 if there is none.
                if (keepsLot)
                    h.classDestination = m_rng.chance(0.3) ? lot.destination : 0;
                else
                    h.classDestination = bestOf(h, [](const Conformity &) { return true; });
                if (h.rendering)
                    h.chamberDestination = 0;
                else if (h.disqualifiedAtChamber)
                    h.chamberDestination = kInd;
                else
                    h.chamberDestination =
                        m_rng.chance(0.25) ? (h.classDestination ? h.classDestination : lot.destination) : 0;
            }
            const Half &A = a.half[0];
            // Side A stands for the whole animal, and the latest recorded stage wins: chamber,
            // then classification, then the lot.
            const int atChamber = A.chamberDestination ? A.chamberDestination
                : A.classDestination                   ? A.classDestination
                                                       : lot.destination;
            // A change from the lot's destination is always recorded. An unchanged one is recorded
            // about half the time, so both ways of storing it occur.
            a.phDestination = atChamber != lot.destination ? atChamber : (m_rng.chance(0.5) ? lot.destination : 0);
        }
    }

    static bool withinBounds(const DestinationDef &d, double ph, bool matured)
    {
        const double lo = matured ? d.minPhMatured : d.minPh, hi = matured ? d.maxPhMatured : d.maxPh;
        // A limit of 0 or less does not apply. The small tolerance lets a pH equal to a limit
        // pass: with an upper limit of 5.80, 5.80 is accepted and 5.81 is not.
        return (lo <= 0 || ph >= lo - 1e-9) && (hi <= 0 || ph <= hi + 1e-9);
    }

    // A half without an opening counts as not matured.
    bool matured(const LineDay &ld, const Half &h) const
    {
        return h.opening >= 0 && ld.openings[size_t(h.opening)].maturation == 1;
    }

    // The destination whose limits judge the pH. It is needed by measurePh(), finalDestinations()
    // and writeAnimal(), which must agree.
    int measuredDestination(const LineDay &ld, const Animal &a) const
    {
        return a.phDestination ? a.phDestination : ld.lots[size_t(a.lot)].destination;
    }

    void measurePh(LineDay &ld)
    {
        // Anomalies added in this loop come after classify(), so they show up in the history
        // without changing the animal's result.
        for (size_t i = 0; i < ld.animals.size(); ++i) {
            Animal &a = ld.animals[i];
            const DestinationDef &target = destination(measuredDestination(ld, a));
            bool outOfBounds[2] = {false, false};
            for (int side = 0; side < 2; ++side) {
                Half &h = a.half[side];
                if (h.opening < 0 || (m_rng.chance(0.005) && !a.fixed))
                    continue; // not measured
                // About 3 percent are drawn from 6.0 up to 6.4 so that high readings occur often
                // enough; the rest spread around 5.62.
                double ph = m_rng.chance(0.03) ? 6.0 + m_rng.unit() * 0.4 : m_rng.normal(5.62, 0.12);
                if (a.fixed)
                    ph = 5.60;
                // Rounded before the comparison, so the value judged is exactly the value stored.
                h.ph = round2(std::clamp(ph, 5.30, 6.40));
                outOfBounds[side] = !withinBounds(target, *h.ph, matured(ld, h));
            }
            if (ld.bands) {
                for (int side = 0; side < 2; ++side)
                    if (outOfBounds[side])
                        a.anomalies.push_back({side == 0 ? "A" : "B", "PH", 8, "NE"});
            } else if (outOfBounds[0] || outOfBounds[1]) {
                // One entry for the carcass, even if both sides are out of bounds.
                a.anomalies.push_back({"AB", "PH", 8, "NE"});
            }
            if (m_rng.chance(0.01) && !a.fixed)
                a.anomalies.push_back({randomBand(ld), "PH", 16, "NE"});
        }
    }

    // Conformity after the pH at the chamber opening, and the final destination.
    void finalDestinations(LineDay &ld)
    {
        for (Animal &a : ld.animals) {
            // An unmeasured half stays conforming only for destinations without ordinary pH
            // limits, because nothing shows that it meets the others.
            for (Half &h : a.half)
                for (Conformity &c : h.conformity)
                    c.final_ = c.chamber
                        && (h.ph ? withinBounds(destination(c.destination), *h.ph, matured(ld, h))
                                 : destination(c.destination).minPh <= 0 && destination(c.destination).maxPh <= 0);
            const Half &A = a.half[0];
            const int measured = measuredDestination(ld, a);
            // Side A alone decides. If its pH misses the limits, the animal goes to the best
            // destination still conforming, or to kMi if none is left; otherwise the measured
            // destination stands and is left unrecorded in about 30 percent of cases.
            if (A.ph && !withinBounds(destination(measured), *A.ph, matured(ld, A))) {
                const int best = bestOf(A, [](const Conformity &c) { return c.final_; });
                a.finalDestination = best ? best : kMi;
            } else {
                a.finalDestination = m_rng.chance(0.3) ? 0 : measured;
            }
        }
    }

    // Picks the destination of type "P" with the lowest priority number among the entries that
    // pred accepts. On a tie the earlier entry stays, and 0 means that nothing qualified.
    template<typename Pred> static int bestOf(const Half &h, Pred pred)
    {
        int best = 0;
        for (const Conformity &c : h.conformity) {
            const DestinationDef &d = destination(c.destination);
            if (std::string_view(d.type) == "P" && pred(c) && (!best || d.priority < destination(best).priority))
                best = c.destination;
        }
        return best;
    }

    // Line 2 also records an opening of line 1's second chamber on the first day: closed
    // earlier than line 1's own opening of it, without maturation, and holding none of the
    // halves it measured. A chamber opened by two lines on one slaughter day.
    void sharedChamberOpening()
    {
        if (!m_sharedOpening)
            return;
        const Opening &own = *m_sharedOpening;
        const QDateTime closed = own.closed.addSecs(-95 * 60);
        const QDateTime opened = closed.addSecs(25 * 3600);
        m_opening->bind(1, ++m_openingId)
            .bind(2, m_chambers[size_t(own.chamber)].id)
            .bind(3, 2)
            .bind(4, dayStart(m_options.firstDate))
            .bind(5, dateTime(closed))
            .bind(6, dateTime(opened))
            .bind(7, dateTime(opened.addSecs(20 * 60)))
            .bind(8, dateTime(opened.addSecs(50 * 60)))
            .bind(9, 0)
            .bindNull(10)
            .bind(11, 5.5);
        m_opening->run();
        ++m_summary.openings;
    }

    // Shapes of real plant days on the main line's first day, made on the written rows:
    // its second lot dated the day before its animals' slaughter; a twin of its third
    // chamber (same number and description, its own id and code) holding three of that
    // chamber's animals; and a registration dated with a time of day (14:30). The animals
    // are the chamber's last ones, so the fixed first-day cases stay where they are.
    void plantDayShapes()
    {
        const std::string day = dayStart(m_options.firstDate);
        // Runs a query with the day and the main line as its two parameters and returns the first
        // column, or nothing if there is no row or the value is NULL.
        const auto firstRow = [&](const std::string &sql) -> std::optional<std::int64_t> {
            Statement q(m_db, sql);
            q.bind(1, day).bind(2, SamplePlant::kMainLine);
            if (!q.step() || q.isNullColumn(0))
                return std::nullopt;
            return q.int64(0);
        };
        // The lot table has no line column, so the line is found through the order. OFFSET 1 skips
        // the first lot by sequence.
        const char *lineLots = R"(SELECT L.ID_LOTE_ABATE FROM "VORAN_PEC.LOTE_ABATE" L
            JOIN "VORAN_PEC.ORDEM_COMPRA_GADO" OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
            WHERE L.DATA = ?1 AND OC.ID_LINHA_PRODUCAO = ?2 ORDER BY L.SEQUENCIA LIMIT 1 OFFSET 1)";
        if (const auto lot = firstRow(lineLots)) {
            Statement earlier(m_db, R"(UPDATE "VORAN_PEC.LOTE_ABATE" SET DATA = ?1 WHERE ID_LOTE_ABATE = ?2)");
            // Only the lot's date moves back a day; its registrations keep the slaughter date.
            earlier.bind(1, dayStart(m_options.firstDate.addDays(-1))).bind(2, *lot).run();
        }

        const auto own = m_lineChambers.find(SamplePlant::kMainLine);
        // Three regular chambers and the spare are needed, so that index 2 is a regular one.
        if (own == m_lineChambers.end() || own->second.size() < 4)
            return;
        // Its third chamber: the first holds the fixed cases, the second the shared opening;
        // the third has no opening on the first day, so the pH records stay as they are.
        const ChamberInfo &chamber = m_chambers[size_t(own->second[2])];
        // The chamber's animals of the day, both sides in it, last first.
        std::vector<std::int64_t> animals;
        {
            // A missing side B address means that it hangs with side A, hence the COALESCE. Four
            // rows are fetched: three animals to move and one for the time of day.
            Statement q(m_db, R"(SELECT R.ID_REGISTRO_ABATE FROM "VORAN_PEC.REGISTRO_ABATE" R
                JOIN "VORAN_MAT.ENDERECO_ALMOXARIFADO" E ON E.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO
                LEFT JOIN "VORAN_MAT.ENDERECO_ALMOXARIFADO" EB ON EB.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO_B
                WHERE R.DATA_ABATE = ?1 AND E.ID_CAMARA = ?2 AND COALESCE(EB.ID_CAMARA, E.ID_CAMARA) = ?2
                ORDER BY R.ID_REGISTRO_ABATE DESC LIMIT 4)");
            q.bind(1, day).bind(2, chamber.id);
            while (q.step())
                animals.push_back(q.int64(0));
        }
        if (animals.size() < 4)
            return;

        std::int64_t twinId = 0;
        {
            // Reads the id from the table, because this chamber is not added to m_chambers. An
            // aggregate query returns one row even on an empty table, so step() is not tested.
            Statement next(m_db, R"(SELECT MAX(ID_CAMARA) + 1 FROM "VORAN_MAT.CAMARA")");
            next.step();
            twinId = next.int64(0);
        }
        Statement twin(m_db, R"(INSERT INTO "VORAN_MAT.CAMARA"
            SELECT ?1, (SELECT MAX(CODIGO_CAMARA) + 1 FROM "VORAN_MAT.CAMARA"), NUMERO_CAMARA, DESCRICAO, TIPO_CAMARA,
                   ATIVO, CAPACIDADE_MEIAS_CARCACAS, TEMPERATURA_ALVO
              FROM "VORAN_MAT.CAMARA" WHERE ID_CAMARA = ?2)");
        twin.bind(1, twinId).bind(2, chamber.id).run();
        const int address = ++m_addressId;
        Statement rail(m_db, R"(INSERT INTO "VORAN_MAT.ENDERECO_ALMOXARIFADO" VALUES (?1, ?2, ?3, ?4, 1))");
        char text[32];
        // The rail number is one past the regular rails, so the text does not repeat one of the
        // copied chamber's addresses: chamber number 3 gives "C03-T09".
        std::snprintf(text, sizeof text, "C%02d-T%02d", chamber.number, kRailsPerChamber + 1);
        rail.bind(1, address).bind(2, warehouseCode(chamber.company)).bind(3, twinId).bind(4, text).run();

        // Side B follows to the new address only if it had one of its own; a NULL stays NULL and
        // still means "with side A".
        Statement move(m_db, R"(UPDATE "VORAN_PEC.REGISTRO_ABATE"
            SET ID_ENDERECO_ALMOXARIFADO = ?1,
                ID_ENDERECO_ALMOXARIFADO_B = CASE WHEN ID_ENDERECO_ALMOXARIFADO_B IS NULL THEN NULL ELSE ?1 END
            WHERE ID_REGISTRO_ABATE = ?2)");
        for (size_t i = 0; i < 3; ++i)
            move.bind(1, address).bind(2, animals[i]).run();

        Statement timed(m_db, R"(UPDATE "VORAN_PEC.REGISTRO_ABATE" SET DATA_ABATE = ?1 WHERE ID_REGISTRO_ABATE = ?2)");
        // This date no longer equals the text from dayStart(), so a query comparing for equality
        // does not find the row.
        timed.bind(1, dateTime(QDateTime(m_options.firstDate, QTime(14, 30), Qt::UTC))).bind(2, animals[3]).run();
    }

    // ---- writing ----------------------------------------------------------------------

    void write(LineDay &ld)
    {
        const std::string date = dayStart(ld.date);
        // Adds up the head per order before inserting, so that an order with lots of 34 and 33
        // gets one row with 67.
        std::map<qint64, int> orderHead;
        std::map<qint64, int> orderOwner;
        for (const Lot &lot : ld.lots) {
            orderHead[lot.order] += lot.head;
            orderOwner[lot.order] = lot.owner;
        }
        for (const auto &[order, head] : orderHead) {
            m_order->bind(1, order)
                .bind(2, ld.company->code)
                .bind(3, ld.line->id)
                .bind(4, 20000 + order)
                .bind(5, dayStart(ld.date.addDays(-m_rng.range(3, 12))))
                .bind(6, date)
                .bind(7, orderOwner[order])
                .bind(8, head);
            m_order->run();
        }
        // Some plants record a lot's date with the time its first animal was slaughtered.
        const bool timedLots = ld.first
            && (ld.company->code == SamplePlant::kCompanyWithoutBands
                || ld.company->code == SamplePlant::kCompanyWithoutParameters);
        // Animals are in order of slaughter, so the first one seen for a lot gives its start.
        std::map<int, QDateTime> lotStart;
        for (const Animal &a : ld.animals)
            if (!lotStart.count(a.lot))
                lotStart[a.lot] = a.slaughtered;
        for (size_t li = 0; li < ld.lots.size(); ++li) {
            const Lot &lot = ld.lots[li];
            const auto start = lotStart.find(int(li));
            // A lot without animals has no start and falls back to midnight.
            const std::string lotDate = timedLots && start != lotStart.end() ? dateTime(start->second) : date;
            m_lot->bind(1, lot.id)
                .bind(2, lot.order)
                .bind(3, lot.sequence)
                .bind(4, lotDate)
                .bind(5, lot.destination)
                .bindOptional(6, lot.lotOwner != 0, lot.lotOwner)
                .bindOptional(7, lot.property != 0, lot.property)
                .bind(8, lot.head)
                .bind(9, lot.halal ? 1 : 0);
            m_lot->run();
            ++m_summary.lots;
        }
        // About one opening in ten is left without an employee, which is stored as NULL.
        auto employee = [&]() -> std::optional<int> {
            if (m_rng.chance(0.1))
                return std::nullopt;
            return m_employees[size_t(m_rng.below(int(m_employees.size())))];
        };
        for (const Opening &o : ld.openings) {
            // Measuring begins 15 to 40 minutes after the opening. Its end allows 8 seconds per
            // half plus 5 minutes: 200 halves take 1900 seconds.
            const QDateTime start = o.opened.addSecs(60 * m_rng.range(15, 40));
            const auto who = employee();
            m_opening->bind(1, o.id)
                .bind(2, m_chambers[size_t(o.chamber)].id)
                .bind(3, ld.line->id)
                .bind(4, date)
                .bind(5, dateTime(o.closed))
                .bind(6, dateTime(o.opened))
                .bind(7, dateTime(start))
                .bind(8, dateTime(start.addSecs(8 * qint64(o.halves) + 300)))
                .bindOptional(9, o.maturation.has_value(), o.maturation.value_or(0))
                .bindOptional(10, who.has_value(), who.value_or(0))
                .bind(11, round2(4.0 + m_rng.unit() * 3.0));
            m_opening->run();
            ++m_summary.openings;
        }
        for (const Animal &a : ld.animals)
            writeAnimal(ld, a, date);
    }

    // Writes one animal with its dependent rows and adds them to the summary. The DIA row goes
    // first because the registration refers to it.
    void writeAnimal(const LineDay &ld, const Animal &a, const std::string &date)
    {
        const Lot &lot = ld.lots[size_t(a.lot)];
        if (a.dia) {
            m_dia->bind(1, a.dia)
                .bind(2, "105" + digits(m_rng, 12))
                .bind(3, a.diaDisqualified ? 1 : 0)
                .bind(4, dayStart(ld.date.addDays(-m_rng.range(60, 500))))
                .bindOptional(5, lot.property != 0, lot.property);
            m_dia->run();
        }
        const Half &A = a.half[0], &B = a.half[1];
        Statement &r = *m_registration;
        // Zeros that stand for "none" become NULL in the optional columns. The reason is left
        // blank for "EX", and side A always has an address.
        r.bind(1, a.id)
            .bind(2, ld.company->code)
            .bind(3, lot.id)
            .bind(4, date)
            .bind(5, dateTime(a.slaughtered))
            .bind(6, a.sequence)
            .bind(7, a.tag)
            .bindOptional(8, a.dia != 0, a.dia)
            .bind(9, a.sex)
            .bind(10, a.teeth)
            .bind(11, a.weight[0])
            .bind(12, a.weight[1])
            .bind(13, A.typification)
            .bind(14, B.typification)
            .bind(15, A.address)
            .bindOptional(16, B.address != 0, B.address)
            .bindOptional(17, A.classDestination != 0, A.classDestination)
            .bindOptional(18, B.classDestination != 0, B.classDestination)
            .bindOptional(19, A.chamberDestination != 0, A.chamberDestination)
            .bindOptional(20, B.chamberDestination != 0, B.chamberDestination)
            .bindOptional(21, a.phDestination != 0, a.phDestination)
            .bindOptional(22, a.finalDestination != 0, a.finalDestination)
            .bind(23, a.result)
            .bind(24, a.result == "EX" ? std::string() : a.motive)
            .bind(25, A.rendering ? 1 : 0)
            .bind(26, B.rendering ? 1 : 0);
        r.run();
        ++m_summary.registrations;

        for (const Anomaly &an : a.anomalies) {
            const int order = pointOrder(an.point);
            // Four minutes per step of the order, so order 3 falls 12 minutes after slaughter;
            // points without order get 20 minutes.
            QDateTime when = a.slaughtered.addSecs(60 * (order > 0 ? order * 4 : 20));
            // Chamber findings take the closing time and pH findings the opening time of the
            // half's own chamber. "AB" uses side A, and without an opening the estimate above
            // stays.
            if (an.point == "CAM" || an.point == "PH") {
                const Half &h = a.half[an.band == "B" ? 1 : 0];
                if (h.opening >= 0)
                    when = an.point == "CAM" ? ld.openings[size_t(h.opening)].closed
                                             : ld.openings[size_t(h.opening)].opened;
            }
            ++m_anomalyId;
            // The employee follows from the running id, so no random draw is spent here.
            m_anomaly->bind(1, m_anomalyId)
                .bind(2, a.id)
                .bind(3, an.band)
                .bind(4, an.point)
                .bind(5, an.code)
                .bind(6, an.result)
                .bind(7, dateTime(when))
                .bind(8, m_employees[size_t(m_anomalyId % qint64(m_employees.size()))]);
            m_anomaly->run();
            ++m_summary.anomalies;
        }

        for (int side = 0; side < 2; ++side) {
            for (const Conformity &c : a.half[side].conformity) {
                m_conformity->bind(1, a.id)
                    .bind(2, side == 0 ? "A" : "B")
                    .bind(3, c.destination)
                    .bind(4, c.chamber ? 1 : 0)
                    .bind(5, c.final_ ? 1 : 0);
                m_conformity->run();
                ++m_summary.conformities;
            }
        }

        const int measured = measuredDestination(ld, a);
        for (int side = 0; side < 2; ++side) {
            const Half &h = a.half[side];
            // Counted before the test for an opening, so the summary includes halves that get no
            // item row.
            ++m_summary.halves;
            if (h.opening < 0)
                continue;
            const Opening &o = ld.openings[size_t(h.opening)];
            Statement &item = *m_item;
            // The side is stored as 1 or 2 here, not as a letter; widePrintShapes() relies on 1
            // being side A.
            item.bind(1, ++m_itemId).bind(2, o.id).bind(3, a.id).bind(4, side + 1);
            if (h.ph) {
                // Judged with the same destination and maturation as in measurePh(), so this
                // result agrees with the pH anomaly recorded there.
                const bool ok = withinBounds(destination(measured), *h.ph, o.maturation == 1);
                item.bind(5, *h.ph).bind(6, ok ? "EX" : "NE");
            } else {
                item.bindNull(5).bindNull(6);
            }
            // The remainder limits the offset to 1200 + 599 * 8 = 5992 seconds after the opening,
            // however many items there are.
            item.bind(7, measured).bind(8, dateTime(o.opened.addSecs(60 * 20 + 8 * (m_itemId % 600))));
            item.run();
        }
    }

    // Values wider than the printed cells meant for them, on line 1's first day: the
    // last two lots numbered from 900 with sequences from 10000, a pH of 14, a 250-character
    // condemnation text, all 22 reason codes on one half (at the chamber and the pH), and
    // a chamber title of 57 characters (the column holds 60).
    void widePrintShapes()
    {
        const std::string day = dayStart(m_options.firstDate);
        // Shared by both updates below. It uses ?1 for the line and ?2 for the day, and the outer
        // statements must keep that numbering.
        const std::string lastLots = R"(
SELECT L.ID_LOTE_ABATE FROM "VORAN_PEC.LOTE_ABATE" L
  JOIN "VORAN_PEC.ORDEM_COMPRA_GADO" OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
 WHERE OC.ID_LINHA_PRODUCAO = ?1
   AND EXISTS (SELECT 1 FROM "VORAN_PEC.REGISTRO_ABATE" R WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND R.DATA_ABATE = ?2)
 ORDER BY L.SEQUENCIA DESC LIMIT 2)";
        // Adding an offset keeps the order of slaughter: 450 becomes 10450. The query for the last
        // halves further down sorts by the shifted values.
        Statement registrations(m_db,
                                R"(UPDATE "VORAN_PEC.REGISTRO_ABATE" SET SEQUENCIA_ABATE = SEQUENCIA_ABATE + 10000
 WHERE DATA_ABATE = ?2 AND ID_LOTE_ABATE IN ()"
                                    + lastLots + ")");
        registrations.bind(1, SamplePlant::kMainLine).bind(2, day).run();
        Statement lots(m_db,
                       R"(UPDATE "VORAN_PEC.LOTE_ABATE" SET SEQUENCIA = SEQUENCIA + 900 WHERE ID_LOTE_ABATE IN ()"
                           + lastLots + ")");
        lots.bind(1, SamplePlant::kMainLine).bind(2, day).run();

        // The last two measured halves of the day's classified animals (in the shifted lots
        // when they were measured): a pH of 14 on the one, every reason code on the other.
        Statement half(m_db, R"(
SELECT I.ID_ITEM_ABERTURA_CAMARA, I.ID_REGISTRO_ABATE FROM "VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM" I
  JOIN "VORAN_PEC.REGISTRO_ABATE" R ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE
  JOIN "VORAN_PEC.HISTORICO_ABERTURA_CAMARA" H ON H.ID_HISTORICO_ABERTURA_CAMARA = I.ID_HISTORICO_ABERTURA_CAMARA
 WHERE R.DATA_ABATE = ?1 AND H.ID_LINHA_PRODUCAO = ?2 AND I.VALOR_PH IS NOT NULL AND I.BANDA = 1
   AND R.RESULTADO_CLASSIFICACAO = 'EX'
 ORDER BY R.SEQUENCIA_ABATE DESC LIMIT 2)");
        // BANDA = 1 limits the result to side A, which also makes the two rows belong to different
        // animals.
        half.bind(1, day).bind(2, SamplePlant::kMainLine);
        std::vector<std::pair<qint64, qint64>> halves;
        while (half.step())
            halves.emplace_back(sqlite3_column_int64(half.handle(), 0), sqlite3_column_int64(half.handle(), 1));
        // Both halves are needed; with fewer measured ones neither shape is made.
        if (halves.size() == 2) {
            // The result is set together with the value because it is stored, not computed when
            // read.
            Statement ph(m_db, R"(UPDATE "VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM" SET VALOR_PH = 14,
 RESULTADO_CLASSIFICACAO = 'NE' WHERE ID_ITEM_ABERTURA_CAMARA = ?1)");
            ph.bind(1, halves[0].first).run();
            const qint64 many = halves[1].second;
            for (const char *point : {"CAM", "PH"}) {
                // Two points with 22 codes each make 44 rows, continuing the ids used by the days.
                // The employee is bound to NULL explicitly, since SQLite would otherwise keep the
                // one from the last row written.
                for (int code = 1; code <= 22; ++code) {
                    m_anomaly->bind(1, ++m_anomalyId)
                        .bind(2, many)
                        .bind(3, "A")
                        .bind(4, point)
                        .bind(5, code)
                        .bind(6, "EX")
                        .bind(7, day)
                        .bindNull(8);
                    m_anomaly->run();
                    ++m_summary.anomalies;
                }
            }
        }

        // Changes the master row, so the text belongs to each animal with typification 7 on any
        // day, not just to the fixed case.
        Statement reason(m_db, R"(UPDATE "VORAN_PEC.TIPIFICACAO_GADO" SET MOTIVO_DESCLASSIFICACAO = ?1
 WHERE ID_TIPIFICACAO_GADO = 7)");
        reason
            .bind(1,
                  QStringLiteral("Condenação total pelo Serviço de Inspeção Federal: tuberculose generalizada com "
                                 "comprometimento de linfonodos mesentéricos, mediastínicos e pré-escapulares, "
                                 "lesões caseosas em pulmão e fígado e caquexia; carcaça, cabeça e vísceras "
                                 "enviadas à graxaria"))
            .run();

        Statement title(m_db, R"(UPDATE "VORAN_MAT.CAMARA" SET DESCRICAO = ?1 WHERE ID_CAMARA = ?2)");
        // The last entry is the line's spare chamber, so the long title does not touch the chamber
        // that plantDayShapes() copies.
        const auto &chambers = m_lineChambers[SamplePlant::kMainLine];
        if (!chambers.empty())
            title.bind(1, QStringLiteral("Câmara de Resfriamento de Meias Carcaças Exportação N. 28"))
                .bind(2, m_chambers[size_t(chambers.back())].id)
                .run();
    }

    // Borrowed: SamplePlant::write opens and closes it. The generator and its statements are gone
    // before that happens.
    sqlite3 *m_db;
    SamplePlantOptions m_options;
    Random m_rng;
    SamplePlantSummary m_summary;

    std::vector<Property> m_properties;
    // Position owner id - 1 holds indexes into m_properties.
    std::vector<std::vector<int>> m_ownerProperties;
    std::vector<int> m_employees;
    std::vector<ChamberInfo> m_chambers;
    std::map<int, int> m_chamberNumbers;
    // Indexes into m_chambers by line id, with the regular chambers first and the spare last.
    std::map<int, std::vector<int>> m_lineChambers;
    std::map<int, int> m_sequesterChamber;
    int m_inactiveChamber = -1;
    int m_addressId = 0;
    std::optional<Opening> m_sharedOpening; // line 1's opening of its second chamber, first day

    // Each counter is raised before use, so ids start at 1 and go on across lines and days without
    // repeating.
    qint64 m_lotId = 0, m_orderId = 0, m_registrationId = 0, m_diaId = 0, m_openingId = 0, m_itemId = 0, m_anomalyId = 0;

    // Optional because the statements are made after construction; the two for chambers exist only
    // while chambers() is running.
    std::optional<Statement> m_insertChamber, m_insertAddress;
    std::optional<Statement> m_order, m_lot, m_dia, m_registration, m_conformity, m_anomaly, m_opening, m_item;
};

// Throws db::Error on the first option that does not fit. It runs before any file is touched, so a
// wrong option leaves an existing database as it was.
void validate(const SamplePlantOptions &o)
{
    if (o.head < SamplePlant::kMinimumHead || o.head > SamplePlant::kMaximumHead)
        throw db::Error(QStringLiteral("The number of head per day must be between %1 and %2 (got %3)")
                            .arg(SamplePlant::kMinimumHead)
                            .arg(SamplePlant::kMaximumHead)
                            .arg(o.head));
    if (o.days < 1 || o.days > SamplePlant::kMaximumDays)
        throw db::Error(QStringLiteral("The number of days must be between 1 and %1 (got %2)")
                            .arg(SamplePlant::kMaximumDays)
                            .arg(o.days));
    if (!o.firstDate.isValid() || o.firstDate.year() < 1900 || o.firstDate.year() > 9000)
        throw db::Error(QStringLiteral("The first slaughter date is not a valid date"));
    static const QRegularExpression userName(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,29}$"));
    if (!userName.match(o.user).hasMatch())
        throw db::Error(
            QStringLiteral(
                "'%1' is not a valid database user name (a letter, then up to 29 letters, digits, _, $ or #)")
                .arg(o.user));
    if (o.password.isEmpty())
        throw db::Error(QStringLiteral("The user's password must not be empty"));
}

// Tells whether an existing file may be replaced. Opening read-only means that the check cannot
// create a file; anything that cannot be opened or queried counts as not ours.
bool isSuiteFile(const QString &path)
{
    sqlite3 *db = nullptr;
    const QByteArray file = path.toUtf8();
    bool suite = false;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // SQLite reads the file only when first queried, so a file of another kind can open
        // without error and fail here instead.
        try {
            suite = schema::isPresent(db);
        } catch (const db::Error &) {
            suite = false;
        }
    }
    // Needed after a failed open too, since SQLite may still have returned a handle; closing a
    // null handle does nothing.
    sqlite3_close_v2(db);
    return suite;
}

} // namespace

// An explicit value wins, then the environment variable, then the built-in development value. A
// variable that is set but empty counts as not set.
QString SamplePlant::resolveRolePassword(const QString &given)
{
    if (!given.isEmpty())
        return given;
    const QString fromEnvironment = qEnvironmentVariable("VORAN_ROLE_PASSWORD");
    return fromEnvironment.isEmpty() ? QString::fromLatin1(kDevelopmentRolePassword) : fromEnvironment;
}

// Replaces the target only after everything has succeeded: up to the rename, any failure leaves
// the previous file in place and throws.
SamplePlantSummary SamplePlant::write(const QString &path, const SamplePlantOptions &options)
{
    validate(options);
    if (path.isEmpty())
        throw db::Error(QStringLiteral("No output file given"));
    if (QFile::exists(path) && !isSuiteFile(path))
        throw db::Error(QStringLiteral("Refusing to replace '%1': it exists and is not a suite database").arg(path));

    // Next to the target, so the final rename stays within one directory.
    const QString partial = path + QStringLiteral(".partial");
    // Removes what an interrupted run may have left; otherwise the tables would be created in a
    // file that already has them.
    QFile::remove(partial);
    sqlite3 *db = nullptr;
    const QByteArray file = partial.toUtf8();
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite leaves the handle null when it cannot allocate it, and then there is no message
        // to ask for.
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw db::Error(QStringLiteral("Cannot create '%1': %2").arg(partial, msg));
    }
    SamplePlantSummary summary;
    try {
        // A fresh file written in one go: no journal, one transaction.
        execute(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536; BEGIN;");
        schema::createTables(db);
        accounts::setSetting(db, QString::fromLatin1(kSchemaVersionKey), QString::number(schema::kVersion));
        accounts::setClockOffset(db, 0);
        // The generator is a temporary, so its prepared statements are released at the end of this
        // line, before the COMMIT.
        summary = Generator(db, options).run();
        // The user is created before the grants, which are made in that name for permitted
        // companies only.
        accounts::createUser(db, options.user, options.password);
        for (const sample::CompanyDef &c : sample::companies())
            if (c.permitted)
                accounts::grantCompany(db, options.user, c.code);
        accounts::setRolePassword(db, QString::fromLatin1(kRoleName), resolveRolePassword(options.rolePassword));
        // Built after the rows, because filling a table that already has indexes means updating
        // them on each insert.
        schema::createIndexes(db);
        // The journal mode cannot be changed inside a transaction, so the COMMIT has to come
        // first.
        execute(db, "COMMIT; PRAGMA journal_mode = DELETE;");
    } catch (...) {
        // Closed before removal, since some systems refuse to delete an open file. The original
        // exception then goes on to the caller.
        sqlite3_close_v2(db);
        QFile::remove(partial);
        throw;
    }
    // The file must be closed before the rename so that its contents are complete and no handle
    // holds it.
    sqlite3_close_v2(db);
    std::error_code error;
    // Replaces an existing target. This overload reports failure through the error code, which
    // leaves room to remove the side file before throwing.
    std::filesystem::rename(std::filesystem::path(partial.toStdString()), std::filesystem::path(path.toStdString()),
                            error);
    if (error) {
        QFile::remove(partial);
        throw db::Error(QStringLiteral("Cannot write '%1': %2").arg(path, QString::fromStdString(error.message())));
    }
    return summary;
}

} // namespace voran::suitedb
