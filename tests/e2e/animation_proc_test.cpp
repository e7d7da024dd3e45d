// AnimationProc on a real window: what WM_CREATE sets up (size, folder, OpenGL, scene, timers),
// where the timers go, and that WM_DESTROY gives everything back.
#include "animation_proc.h"
#include "orbit_scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>

namespace {

// Stands in for the active scene to show which timer messages reach it. Each tick is counted and
// then passed on, so the normal dispatch still runs.
class CountingScene : public OrbitScene
{
public:
    CountingScene(int width, int height) : OrbitScene(width, height) {}
    void dispatchTick() override
    {
        ++ticks;
        OrbitScene::dispatchTick();
    }
    int ticks = 0;
};

// Trailing backslashes are dropped so that two spellings of the same folder compare equal.
std::wstring CurrentDirectory()
{
    wchar_t path[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, path);
    std::wstring text = path;
    while (!text.empty() && text.back() == L'\\')
        text.pop_back();
    return text;
}

class AnimationProcTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The class is registered once for the whole suite. CS_OWNDC gives the window one device
        // context for its whole life, so the OpenGL context stays tied to the same one.
        WNDCLASSW windowClass = {};
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = AnimationProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"OrreryAnimationTest";
        RegisterClassW(&windowClass);
    }

    // Creating the window can change the current directory, which belongs to the whole process, so
    // each test begins again in the temp folder. The start is read back instead of copied from
    // temp, so both sides of a comparison come from the same call.
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        SetCurrentDirectoryW(temp);
        startDirectory = CurrentDirectory();
    }

    void TearDown() override
    {
        if (window)
            DestroyWindow(window);
        // One test removes this variable, and the environment outlives the test, so it is put back
        // for the next one.
        _putenv("SystemRoot=C:\\windows");
    }

    // WM_CREATE is handled inside CreateWindowExW, so its results can be checked as soon as this
    // returns.
    void Create()
    {
        // The client area is the window itself: a popup without a frame.
        window = CreateWindowExW(0, L"OrreryAnimationTest", L"", WS_POPUP, 0, 0, 200, 150, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
    }

    HWND window = nullptr;
    std::wstring startDirectory;
};

TEST_F(AnimationProcTest, CreationSetsUpOpenGlTheSceneAndBothTimers)
{
    Create();
    EXPECT_EQ(clientWidth, 200);
    EXPECT_EQ(clientHeight, 150);
    ASSERT_NE(activeScene, nullptr);
    EXPECT_EQ(activeScene->width, 200);
    EXPECT_EQ(activeScene->height, 150);

    EXPECT_EQ(wglGetCurrentContext(), glContext);
    EXPECT_EQ(wglGetCurrentDC(), deviceContext);
    PIXELFORMATDESCRIPTOR format = {};
    ASSERT_NE(DescribePixelFormat(deviceContext, GetPixelFormat(deviceContext), sizeof format, &format), 0);
    EXPECT_EQ(format.dwFlags & (PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER), DWORD(PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER));
    EXPECT_EQ(format.iPixelType, PFD_TYPE_RGBA);
    EXPECT_GE(format.cColorBits, 24);

    // KillTimer succeeds only for a timer that exists, which makes it a test for one. The unused
    // id 3 shows that the check can fail.
    EXPECT_TRUE(KillTimer(window, FrameTimer));
    EXPECT_TRUE(KillTimer(window, DispatchTimer));
    EXPECT_FALSE(KillTimer(window, 3));
}

TEST_F(AnimationProcTest, CreationMovesIntoTheSystemFolder)
{
    Create();
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(_wcsicmp(CurrentDirectory().c_str(), system), 0) << CurrentDirectory();
}

TEST_F(AnimationProcTest, WithoutSystemRootTheDirectoryStays)
{
    // An empty value removes the variable from the C runtime's environment, so getenv returns null
    // and not an empty string.
    _putenv("SystemRoot=");
    ASSERT_EQ(std::getenv("SystemRoot"), nullptr);
    // A folder the second, relative change would find if the first one were tried anyway.
    CreateDirectoryW(L"SYSTEM32", nullptr);
    Create();
    EXPECT_EQ(CurrentDirectory(), startDirectory);
    EXPECT_NE(activeScene, nullptr);
}

TEST_F(AnimationProcTest, OnlyTheDispatchTimerDispatches)
{
    Create();
    // The scene made at creation has to go before its pointer is overwritten. The replacement is
    // built after Create because its display list needs the current OpenGL context.
    delete activeScene;
    auto *scene = new CountingScene(200, 150);
    activeScene = scene;

    // SendMessageW calls the window procedure directly. No messages are fetched here, so the real
    // timers cannot add ticks of their own.
    EXPECT_EQ(SendMessageW(window, WM_TIMER, FrameTimer, 0), 0);
    EXPECT_EQ(scene->ticks, 0);
    SendMessageW(window, WM_TIMER, DispatchTimer, 0);
    EXPECT_EQ(scene->ticks, 1);
    SendMessageW(window, WM_TIMER, 3, 0);
    // The id is compared as a whole: equal low 16 bits are not enough.
    SendMessageW(window, WM_TIMER, DispatchTimer | 0x10000, 0);
    EXPECT_EQ(scene->ticks, 1);
}

TEST_F(AnimationProcTest, DestructionReleasesEverything)
{
    Create();
    DestroyWindow(window);
    // Keeps TearDown from destroying the window a second time.
    window = nullptr;
    EXPECT_EQ(activeScene, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

} // namespace
