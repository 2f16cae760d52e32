#pragma once

#include "platform/suitedb/sampleplant.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The library on a sample plant, started as the host and the tools start it, so a test
// forgets no part of the start-up.

// The sample plant of most window tests: one day, written with the development role password.
voran::suitedb::SamplePlantOptions oneDaySamplePlant();

// The library's one start-up call, and VORAN_ROLE_PASSWORD set to the development role
// password the sample plants are written with. Idempotent.
void startLibraryForSamplePlants();

// startLibraryForSamplePlants, the plant written to `path`, then the library's own session
// on it as the host opens one: DBSyncXE as VORAN with company 1. LibExit ends it.
void openLibraryOnSamplePlant(const QString &path,
                              const voran::suitedb::SamplePlantOptions &options = oneDaySamplePlant());

// A test suite whose tests share the library's session on one sample plant (plant.db in
// `dir`), opened once per suite and ended with LibExit.
class LibraryOnSamplePlant : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    static inline QTemporaryDir *dir = nullptr;
};
