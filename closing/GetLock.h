// GetLock, the closing library's one creatable class ("TallexClose.GetLock"), and the closing
// window that StartLock shows.
#pragma once

#include "closing/frm_locked.h"

#include <QString>
#include <cstdint>

namespace platform::ui {
class Label;
}

namespace closing {

// StartLock's set-up without the window: the library's state from the host's values, the
// translation database, the current data file (through the data source, or `dataFile` when given)
// and its fiscal year and calendar options. False, after the failure's box, when the translation
// database or the data file cannot be opened. The host's statement windows start from it.
bool OpenClosingState(const QString& AppPath, const QString& INI_Path, const QString& vODBCName,
                      const QString& dataFile = {});

class GetLock
{
public:
    // The dispatch identifier of StartLock.
    static constexpr int32_t DispStartLock = 0x60030000;

    // Sets up the library's state from the host's product folder, settings name and data source,
    // opens the translation database and the current data file (through the data source, with no
    // user and no password), reads the fiscal year and the calendar options, clears the setting
    // "TransferNewFile" and shows the closing window modally. Returns without the window when the
    // translation database or the data file cannot be opened (after a message box).
    void StartLock(QString& AppPath, QString& INI_Path, QString& vODBCName);
};

} // namespace closing
