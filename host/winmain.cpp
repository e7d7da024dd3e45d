#include "saver_main.h"

// The arguments are not used: SaverWinMain reads the command line itself and ends the process.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    SaverWinMain();
}
