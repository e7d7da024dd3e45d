#pragma once

#include <string>

// The system directory as the host sees it, and files next to the test program.
std::wstring SystemDirectory();
std::wstring ProgramDirectory();

// Copies a file into place for the duration of a test and removes it again. A file that was
// there before is kept (as NAME.orrery-saved) and put back afterwards. What a run that crashed
// left behind (marked by NAME.orrery-placed) is cleared away first.
class PlacedFile {
public:
    PlacedFile(const std::wstring &source, const std::wstring &target);
    ~PlacedFile();
    PlacedFile(const PlacedFile &) = delete;
    PlacedFile &operator=(const PlacedFile &) = delete;

    bool placed;

private:
    std::wstring target;
    std::wstring saved;
    std::wstring marker;
    bool hadOriginal;
};
