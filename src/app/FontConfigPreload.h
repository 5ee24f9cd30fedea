#pragma once

#include <thread>

// Reads the system's font configuration on a thread of its own. Qt reads it
// on the GUI thread when the first window asks for a font, which is about a
// third of start-up's work; started before the application object connects
// to the display, the reading overlaps that connection instead.
class FontConfigPreload
{
public:
    FontConfigPreload();
    // Waits for the reading, as wait() does.
    ~FontConfigPreload();

    FontConfigPreload(const FontConfigPreload &) = delete;
    FontConfigPreload &operator=(const FontConfigPreload &) = delete;

    // Returns once the configuration is read. Call it before anything asks
    // Qt for a font: a second reading started meanwhile would do it all again.
    void wait();

private:
    std::thread m_thread;
};
