// The program folder as a new version on trial is told it.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QtGlobal>
#include <cstdlib>

namespace {

// The folder named to a new version on trial is its own: once read it is
// gone from the environment, so no program it starts (the browser of the
// about window) inherits it.
TEST(ProgramFolder, NamedFolderIsTakenOutOfTheEnvironmentOnceRead)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qputenv(paths::kZmiennaFolderu, "/opt/wirgo/");
            const bool named = paths::programFolder() == QStringLiteral("/opt/wirgo");
            const bool gone = !qEnvironmentVariableIsSet(paths::kZmiennaFolderu);
            const bool kept
                = paths::inProgramFolder(QStringLiteral("wirgo.ini")) == QStringLiteral("/opt/wirgo/wirgo.ini");
            const int started = std::system("test -z \"${WIRGO_FOLDER_PROGRAMU+x}\"");
            std::_Exit(named && gone && kept && started == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
