#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // Tests find the source tree's files (statements, templates) through this.
    if (qEnvironmentVariableIsEmpty("VORAN_SOURCE_DIR"))
        qputenv("VORAN_SOURCE_DIR", VORAN_DEFAULT_SOURCE_DIR);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
