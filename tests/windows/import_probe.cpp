// Imports import_probe_dll.dll on purpose; the import check must reject it.
extern "C" __declspec(dllimport) int importProbeValue();

int main()
{
    return importProbeValue() == 7 ? 0 : 1;
}
