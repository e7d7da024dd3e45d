#pragma once

#include <windows.h>

#include <string>
#include <vector>

// While it exists, records the test program's calls of SystemParametersInfoW, RegOpenKeyExW and
// LoadLibraryW (through its import table) and passes each on to the system.
class PlatformCallRecorder {
public:
    struct ParametersCall {
        UINT action;
        UINT uiParam;
        bool hasOutput;  // pvParam was a pointer
        UINT winIni;
    };

    PlatformCallRecorder();
    ~PlatformCallRecorder();
    PlatformCallRecorder(const PlatformCallRecorder &) = delete;
    PlatformCallRecorder &operator=(const PlatformCallRecorder &) = delete;

    std::vector<ParametersCall> parametersCalls;
    std::vector<std::wstring> openedKeys;
    std::vector<std::wstring> loadedLibraries;
};
