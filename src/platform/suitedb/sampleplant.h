#pragma once

#include <QDate>
#include <QString>

namespace voran::suitedb {

struct SamplePlantOptions
{
    quint64 seed = 1;
    int head = 300;                      // animals per plant-day, all lines together
    QDate firstDate = QDate(2024, 3, 5); // first slaughter day; every situation is on it
    int days = 2;                        // consecutive slaughter days
    QString user = QStringLiteral("VORAN");
    QString password = QStringLiteral("voran");
    QString rolePassword; // empty: resolveRolePassword()
};

struct SamplePlantSummary
{
    int lots = 0;
    int registrations = 0;
    int halves = 0;
    int openings = 0;
    int anomalies = 0;
    int conformities = 0;
};

// A deterministic sample beef plant: four companies, their lines, chambers,
// destinations, cattle owners and farms, and for every day the lots, slaughter
// registrations, halves in chambers, anomalies, chamber openings and pH readings.
// The same options give the same rows (only the password salts differ).
class SamplePlant
{
public:
    static constexpr int kMinimumHead = 60;
    static constexpr int kMaximumHead = 20000;
    static constexpr int kMaximumDays = 60;
    // Development role password of sample files (29 capital letters and digits);
    // real deployments set their own with --role-password or VORAN_ROLE_PASSWORD.
    static constexpr const char *kDevelopmentRolePassword = "VORANDEV2024SAMPLEROLE0000001";

    // Writes a new file at path. An existing suite database there is replaced; any
    // other existing file is left alone and the call fails. Throws db::Error.
    static SamplePlantSummary write(const QString &path, const SamplePlantOptions &options);

    // given, else the environment's VORAN_ROLE_PASSWORD, else the development default.
    static QString resolveRolePassword(const QString &given);

    // Codes that the sample uses for its fixed records, for tests and tools.
    static constexpr int kCompanyWithBands = 1;         // UTILIZA_DESCLASSIFICACAO_BANDA = 1, BMP logo
    static constexpr int kCompanyWithoutBands = 2;      // parameter 0, no logo
    static constexpr int kCompanyWithoutParameters = 3; // no PARAMETROS row, undecodable logo
    static constexpr int kCompanyNotPermitted = 4;      // the sample user may not see it
    static constexpr int kMainLine = 1;                 // company 1, where most situations are
};

} // namespace voran::suitedb
