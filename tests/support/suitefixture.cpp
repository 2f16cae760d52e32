/*
 * Builds the databases and the process settings the tests run on. SuiteFixture creates a bare
 * schema through SuiteAdmin and fills in a few rows, while the two plant writers have SamplePlant
 * generate a whole file. FixedLocalClock and PlantTimeZone change state of the whole process, so
 * they affect more than the test object that holds them: the clock applies to connections opened
 * during its life, the zone to all local time conversions.
 */
#include "suitefixture.h"

#include "platform/suitedb/sampleplant.h"

#include "platform/db/embeddedbackend.h"
#include "platform/oradialect/dialectsession.h"
#include "platform/suitedb/suiteadmin.h"
#include "platform/suitedb/suitedb.h"

#include <QBuffer>
#include <QImage>

#include <ctime>

namespace {

QString hexOf(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return QString::fromLatin1(bytes.toHex());
}

// The clock of the living FixedLocalClock; null: the system's.
const QDateTime *g_fixedLocalClock = nullptr;

} // namespace

// Use one at a time: a second one takes over the shared pointer, and the end of either clears it.
FixedLocalClock::FixedLocalClock(const QDateTime &local)
    : m_local(local)
{
    g_fixedLocalClock = &m_local;
    voran::db::EmbeddedBackend::addExtension(QStringLiteral("test-fixed-local-clock"),
                                             [](voran::db::EmbeddedBackend::OpenContext &c) {
                                                 // Looks the clock up at each open instead of
                                                 // capturing the object, so the extension can stay
                                                 // registered after the object is gone and then
                                                 // changes nothing. The session gets its own copy of
                                                 // the time, which keeps an open connection from
                                                 // reading a destroyed clock.
                                                 if (const QDateTime *clock = g_fixedLocalClock)
                                                     c.session.clock = [local = *clock] { return local; };
                                             });
}

FixedLocalClock::~FixedLocalClock() { g_fixedLocalClock = nullptr; }

SuiteFixture::SuiteFixture()
{
    voran::suitedb::registerEmbeddedExtension();
    m_path = m_dir.filePath(QStringLiteral("suite.db"));
    voran::suitedb::SuiteAdmin admin(m_path);
    admin.createSchema();
    admin.createUser(QStringLiteral("VORAN"), QStringLiteral("voran"));
    for (int company : {1, 2, 3})
        admin.grantCompany(QStringLiteral("VORAN"), company);
    admin.setRolePassword(QString::fromLatin1(kRolePassword));
    QImage logo(4, 3, QImage::Format_RGB32);
    logo.fill(Qt::red);
    admin.execute(
        QStringLiteral("INSERT INTO \"VORAN_FIS.EMPRESA\" (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES "
                       "(1, 'Frigorífico Um', X'%1'), (2, 'Frigorífico Dois', NULL), (3, 'Frigorífico Três', X'%2')")
            .arg(hexOf(logo, "BMP"), hexOf(logo, "PNG")));
}

void SuiteFixture::setClockOffset(qint64 milliseconds)
{
    voran::suitedb::SuiteAdmin(m_path).setClockOffset(milliseconds);
}

void SuiteFixture::useRolePassword() { qputenv("VORAN_ROLE_PASSWORD", kRolePassword); }

void writeSmallSamplePlant(const QString &path)
{
    voran::suitedb::SamplePlantOptions options;
    options.head = voran::suitedb::SamplePlant::kMinimumHead;
    options.days = 1;
    options.rolePassword = QString::fromLatin1(voran::suitedb::SamplePlant::kDevelopmentRolePassword);
    voran::suitedb::SamplePlant::write(path, options);
}

// Whether TZ was set is kept apart from its value, because qgetenv returns an empty array both for
// an unset and for an empty variable.
PlantTimeZone::PlantTimeZone()
    : m_had(qEnvironmentVariableIsSet("TZ"))
    , m_previous(qgetenv("TZ"))
{
    qputenv("TZ", "America/Sao_Paulo");
    // Makes the C library take up the new TZ; changing the environment alone need not affect
    // conversions already set up.
    tzset();
}

PlantTimeZone::~PlantTimeZone()
{
    if (m_had)
        qputenv("TZ", m_previous);
    else
        qunsetenv("TZ");
    tzset();
}

void writeDaylightSavingPlant(const QString &path)
{
    voran::suitedb::SamplePlantOptions options;
    options.head = voran::suitedb::SamplePlant::kMinimumHead;
    options.firstDate = kDaylightSavingDay.addDays(-1);
    options.days = 2;
    options.rolePassword = QString::fromLatin1(voran::suitedb::SamplePlant::kDevelopmentRolePassword);
    voran::suitedb::SamplePlant::write(path, options);
    // Clocks went from 00:00 straight to 01:00 that night, so 00:30 lies in the skipped hour, just
    // as midnight does.
    voran::suitedb::SuiteAdmin(path).execute(QStringLiteral(
        "UPDATE \"VORAN_PEC.HISTORICO_ABERTURA_CAMARA\" SET DATA_FECHAMENTO_CAMARA = '2018-11-04 00:30:00'"
        " WHERE ID_CAMARA = 1 AND ID_LINHA_PRODUCAO = 1 AND DATA_ABATE = '2018-11-03 00:00:00'"));
}
