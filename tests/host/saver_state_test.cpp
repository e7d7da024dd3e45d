#include "saver_state.h"

#include <gtest/gtest.h>

namespace {

// Constant initialisation: the whole record can be built at compile time with its initial values.
constexpr SaverState compileTimeState{};
static_assert(compileTimeState.moveThreshold == 4, "moveThreshold starts at 4");
static_assert(compileTimeState.lastAcLineStatus == 255, "lastAcLineStatus starts at 255");
static_assert(compileTimeState.lastPasswordCheck == 0xFFFFFFFF, "lastPasswordCheck starts with all bits set");

// Taken during dynamic initialisation, before main and before any test changes the record.
const SaverState stateAtStart = saverState;

TEST(SaverState, HoldsItsInitialValuesBeforeAnyCodeRuns)
{
    const SaverState &s = stateAtStart;
    EXPECT_EQ(s.moveThreshold, 4u);
    EXPECT_EQ(s.lastAcLineStatus, 255);
    EXPECT_EQ(s.lastPasswordCheck, 0xFFFFFFFFu);

    EXPECT_EQ(s.mainInstance, nullptr);
    EXPECT_EQ(s.isWin9x, FALSE);
    EXPECT_EQ(s.isPreview, FALSE);
    EXPECT_EQ(s.saverWindow, nullptr);
    EXPECT_EQ(s.closeApproved, FALSE);
    EXPECT_EQ(s.checkingPassword, FALSE);
    EXPECT_EQ(s.lastCursorPos.x, 0);
    EXPECT_EQ(s.lastCursorPos.y, 0);
    EXPECT_EQ(s.autoPlayMessage, 0u);
    EXPECT_EQ(s.passwordModule, nullptr);
    EXPECT_EQ(s.verifyPassword, nullptr);
    EXPECT_EQ(s.imeModule, nullptr);
    EXPECT_EQ(s.immAssociateContextEntry, nullptr);
    EXPECT_EQ(s.savedImeContext, nullptr);
}

} // namespace
