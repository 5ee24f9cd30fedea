#pragma once

#include <QtGlobal>

#include <array>

class KirevoApp;

// PLACEHOLDER for the settings file: start-up and shutdown call it at their
// final places; it reads and writes nothing yet, so the built-in defaults
// stay in force.
class mdlIniIo
{
public:
    void LoadIni(KirevoApp &app);
    void SaveIni(KirevoApp &app);

    int loads = 0;
    int saves = 0;

    std::array<quint32, 17> CustColors {};
};
