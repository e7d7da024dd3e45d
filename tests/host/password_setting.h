#pragma once

#include <windows.h>

#include <vector>

// Sets HKCU "Control Panel\Desktop" "ScreenSaveUsePassword" for a test and puts back what was
// there before.
class PasswordSetting {
public:
    PasswordSetting();
    ~PasswordSetting();
    PasswordSetting(const PasswordSetting &) = delete;
    PasswordSetting &operator=(const PasswordSetting &) = delete;

    void set(DWORD type, const std::vector<BYTE> &bytes);
    void setNumber(DWORD value);
    void remove();

private:
    HKEY key = nullptr;
    bool hadValue = false;
    DWORD savedType = 0;
    std::vector<BYTE> savedBytes;
};
