/*
 * Tests the reading of command-line parameters. CzytajPrzelaczniki sets option flags in the global
 * app() state and returns the actions in the order the parameters came, plus a count of "nie"
 * parameters. The fixture resets app() before and after each case, so flags set by one case cannot
 * reach the next.
 */
#include "core/app_state.h"
#include "core/switches.h"

#include <gtest/gtest.h>

namespace {

// The parameters, the six flags expected after reading them, the actions in order, and the
// expected Nie count.
struct SwitchCase
{
    const char* name;
    std::vector<std::string> args;
    bool pa, kvd, mr, nusp, blokada, kolor;
    std::vector<Akcja> akcje;
    int nie;
};

class Switches : public ::testing::TestWithParam<SwitchCase>
{
protected:
    void SetUp() override { resetAppStateForTests(); }
    void TearDown() override { resetAppStateForTests(); }
};

TEST_P(Switches, SetFlagsAndActionsInParameterOrder)
{
    const auto& c = GetParam();
    // The flags are read from app(), not from p; only the actions and the Nie count come from the
    // result.
    const Przelaczniki p = CzytajPrzelaczniki(c.args);
    EXPECT_EQ(app().OpcjaPA, c.pa);
    EXPECT_EQ(app().OpcjaKVD, c.kvd);
    EXPECT_EQ(app().OpcjaMR, c.mr);
    EXPECT_EQ(app().OpcjaNUSP, c.nusp);
    EXPECT_EQ(app().BlokadaLimituLinii, c.blokada);
    EXPECT_EQ(app().OpcjaKOLOR, c.kolor);
    EXPECT_EQ(p.akcje, c.akcje);
    EXPECT_EQ(p.Nie, c.nie);
}

using A = Akcja;
// The "none" case shows the defaults: MR and the line-limit lock on. KVD also sets PA. Of MR and
// RM, the later one wins. Case does not matter, but the parameter must match as a whole. Each
// action keeps its place and repeats. "nie_blokuj" clears the lock, and "nie" is counted twice
// here.
INSTANTIATE_TEST_SUITE_P(
    Table, Switches,
    ::testing::Values(
        SwitchCase{"none", {}, false, false, true, false, true, false, {}, 0},
        SwitchCase{"kvdImpliesPa", {"kvd"}, true, true, true, false, true, false, {}, 0},
        SwitchCase{"paThenKvd", {"PA", "KVD"}, true, true, true, false, true, false, {}, 0},
        SwitchCase{"mrThenRm", {"MR", "RM"}, false, false, false, false, true, false, {}, 0},
        SwitchCase{"rmThenMr", {"rm", "Mr"}, false, false, true, false, true, false, {}, 0},
        SwitchCase{"installForms",
                   {"install", "/Instaluj", "-SETUP"},
                   false,
                   false,
                   true,
                   false,
                   true,
                   false,
                   {A::Instalacja, A::Instalacja, A::Instalacja},
                   0},
        SwitchCase{"wholeParameterOnly",
                   {"--INSTALL", "INSTALL=1", "KVDX", "BDE "},
                   false,
                   false,
                   true,
                   false,
                   true,
                   false,
                   {},
                   0},
        SwitchCase{"actionsInOrder",
                   {"haslo0", "bde", "BDEINST", "odinstaluj"},
                   false,
                   false,
                   true,
                   false,
                   true,
                   false,
                   {A::Haslo0, A::BDE, A::BDEInst, A::Odinstaluj},
                   0},
        SwitchCase{
            "others", {"nusp", "nie_blokuj", "nie", "NIE", "kolor"}, false, false, true, true, false, true, {}, 2}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
