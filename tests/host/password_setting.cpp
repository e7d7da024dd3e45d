/*
 * Holds one registry value across a test: the constructor copies its type and bytes, the setters
 * change it through the same open key, and the destructor writes the copy back or, if there was no
 * value, deletes it.
 */
#include "password_setting.h"

namespace {
const wchar_t ValueName[] = L"ScreenSaveUsePassword";
}

PasswordSetting::PasswordSetting()
{
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                    nullptr, &key, nullptr);
    DWORD size = 0;
    // A query without a buffer yields the size, and a second fills savedBytes. hadValue stays
    // false unless both succeed.
    if (RegQueryValueExW(key, ValueName, nullptr, &savedType, nullptr, &size) == ERROR_SUCCESS) {
        savedBytes.resize(size);
        hadValue = RegQueryValueExW(key, ValueName, nullptr, &savedType, savedBytes.data(), &size) == ERROR_SUCCESS;
    }
}

PasswordSetting::~PasswordSetting()
{
    if (hadValue)
        set(savedType, savedBytes);
    else
        remove();
    RegCloseKey(key);
}

void PasswordSetting::set(DWORD type, const std::vector<BYTE> &bytes)
{
    RegSetValueExW(key, ValueName, 0, type, bytes.data(), DWORD(bytes.size()));
}

void PasswordSetting::setNumber(DWORD value)
{
    set(REG_DWORD, {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)});
}

void PasswordSetting::remove()
{
    RegDeleteValueW(key, ValueName);
}
