#include "app/mdlIniIo.h"

void mdlIniIo::LoadIni(KirevoApp &)
{
    ++loads;
}

void mdlIniIo::SaveIni(KirevoApp &)
{
    ++saves;
}
