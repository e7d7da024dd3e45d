// Imports a function that Windows 8 brought, on purpose: the version check must reject it for
// Vista, whatever the run-time happens to import.
#include <windows.h>

int main()
{
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return now.dwHighDateTime == 0;
}
