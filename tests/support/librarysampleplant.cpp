/*
 * Brings the library up on a freshly written sample plant, for one test or a whole suite, in the
 * order start-up, plant file, login.
 */
#include "librarysampleplant.h"

#include "app/lifecycle.h"
#include "app/sessionexports.h"
#include "app/startlibrary.h"

using namespace voran;

suitedb::SamplePlantOptions oneDaySamplePlant()
{
    suitedb::SamplePlantOptions options;
    options.days = 1;
    options.rolePassword = QString::fromLatin1(suitedb::SamplePlant::kDevelopmentRolePassword);
    return options;
}

void startLibraryForSamplePlants()
{
    app::startLibrary();
    qputenv("VORAN_ROLE_PASSWORD", suitedb::SamplePlant::kDevelopmentRolePassword);
}

void openLibraryOnSamplePlant(const QString &path, const suitedb::SamplePlantOptions &options)
{
    startLibraryForSamplePlants();
    suitedb::SamplePlant::write(path, options);
    app::DBSyncXE(QStringLiteral("SERVER NAME=sqlite:%1\nUSER NAME=VORAN\nPASSWORD=voran\nDEFAULT COMPANY=1").arg(path));
}

void LibraryOnSamplePlant::SetUpTestSuite()
{
    dir = new QTemporaryDir;
    openLibraryOnSamplePlant(dir->filePath(QStringLiteral("plant.db")));
}

void LibraryOnSamplePlant::TearDownTestSuite()
{
    // The session ends before the directory goes, because deleting the QTemporaryDir also removes
    // plant.db, the file the session was opened on.
    app::LibExit();
    delete dir;
    dir = nullptr;
}
