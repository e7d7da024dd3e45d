// A DLL of our own, so that the import check has something to find.
extern "C" __declspec(dllexport) int importProbeValue()
{
    return 7;
}
