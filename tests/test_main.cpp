// Shared test entry: window tests need one QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QtGlobal>
#ifdef WIRGO_GUI_TEST
#include <QApplication>
using TestApp = QApplication;
#elif defined(WIRGO_GUIAPP_TEST)
#include <QGuiApplication>
using TestApp = QGuiApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApp app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
