#pragma once

class QCoreApplication;

// Qt's own dialogs (colours, files, the calendar) speak the program's
// language, Japanese, whatever the desktop's language is.
class QtTranslations
{
public:
    // Loads Qt's Japanese catalogue into the application; false when it is
    // not installed, and then Qt's dialogs keep their English texts.
    static bool installJapanese(QCoreApplication &application);
};
