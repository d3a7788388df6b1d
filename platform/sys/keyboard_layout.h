// Keyboard layouts: an in-process stand-in that answers and switches the active layout by its
// classic identifier ("00000401" Arabic, "00000409" English (United States)).
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// There is no portable way on Linux to read or switch the desktop's keyboard layout, so the
// active layout is kept here for this process: windows that switch to Arabic for an Arabic field
// and ask which layout is active see a consistent answer.
class KeyboardLayouts
{
public:
    static constexpr const char* Arabic = "00000401";
    static constexpr const char* English = "00000409";

    // The active layout's identifier: eight upper-case hex digits. Until one is activated it is
    // Arabic when the system locale's language is Arabic, otherwise English.
    static QString active();
    // Activates an installed layout (identifier matched without regard to case). Answers whether
    // it is active afterwards; an unknown or malformed identifier changes nothing.
    static bool activate(const QString& layoutId);
    // Installed layouts: Arabic and English unless set otherwise (tests).
    static QStringList installed();
    static void setInstalled(const QStringList& layoutIds);
    // Forgets the activated layout and the installed list (tests).
    static void reset();
    // Eight hex digits?
    static bool isValidId(const QString& layoutId);
};

} // namespace platform
