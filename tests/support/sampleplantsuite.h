#pragma once

#include "suitefixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A test suite whose tests share one small sample plant, written once per suite into
// `dir` (plant.db); the tests may write their own files there too.
class SamplePlantSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        writeSmallSamplePlant(dir->filePath("plant.db"));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    static inline QTemporaryDir *dir = nullptr;
};
