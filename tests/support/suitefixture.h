#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

// While it lives, every embedded connection opened reads `local` as its local clock (the
// clock SYSDATE adds the suite's offset to), so a test of the server clock is exact.
class FixedLocalClock
{
public:
    explicit FixedLocalClock(const QDateTime &local);
    ~FixedLocalClock();
    FixedLocalClock(const FixedLocalClock &) = delete;
    FixedLocalClock &operator=(const FixedLocalClock &) = delete;

private:
    QDateTime m_local;
};

// A small suite database for the library's tests: user VORAN/voran allowed to see
// companies 1-3, the role password kRolePassword, and three companies: 1 with a BMP
// logo (4x3 pixels), 2 with no logo, 3 with PNG bytes as its logo.
class SuiteFixture
{
public:
    static constexpr const char *kRolePassword = "ROLE29PASSWORDFORTESTS0000001";

    SuiteFixture();
    QString path() const { return m_path; }
    QString server() const { return QStringLiteral("sqlite:") + m_path; }
    // SYSDATE of connections opened afterwards is the local clock plus this.
    void setClockOffset(qint64 milliseconds);
    // Makes VORAN_ROLE_PASSWORD the fixture's role password.
    static void useRolePassword();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The smallest sample plant (one day, the minimum head) with the development role
// password, written to `path`: what the tools' tests run against.
void writeSmallSamplePlant(const QString &path);

// While it lives, the process runs in the plant's zone, America/Sao_Paulo, whatever TZ
// the tests were started with: its daylight saving skipped local midnight on 04/11/2018.
class PlantTimeZone
{
public:
    PlantTimeZone();
    ~PlantTimeZone();
    PlantTimeZone(const PlantTimeZone &) = delete;
    PlantTimeZone &operator=(const PlantTimeZone &) = delete;

private:
    bool m_had;
    QByteArray m_previous;
};

// The first slaughter day of a small sample plant on which local midnight did not exist
// in the plant's zone (daylight saving began at 00:00), and the day before it.
inline const QDate kDaylightSavingDay(2018, 11, 4);
// A small sample plant of the two days up to kDaylightSavingDay, written to `path`; line
// 1's chamber 1 of the day before was closed at 00:30 on kDaylightSavingDay.
void writeDaylightSavingPlant(const QString &path);
