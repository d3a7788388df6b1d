// Drives an entry form from "Name=Value" texts in the importer's order, for the host's member and
// scripting clients: the public values, boxes and labels, a box's tag, a combo's position, the
// grid's row count and cells. An unknown name is an error.
#pragma once

#include "import/entry/entry_frame.h"

#include <QStringList>

namespace import::entry {

// The most lines one scripted document may have.
constexpr int kMaxScriptedLines = 10000;

// Applies one "Name=Value" to the form.
void applyValue(EntryFrame& form, const QString& assignment);

// The whole road of one document: the leading vBrnID values, OpenMyRec, Cmd_Add, the other values
// in their order, txtDiscount2_KeyPress 13 (invoice forms), Cmd_Save. Answers the saved ID.
int64_t scriptedSave(EntryFrame& form, const QStringList& assignments);

} // namespace import::entry

namespace import::entry {

// The host's member: the importer's context set up over the company file (its own connection with
// a busy timeout, the product folder's translation database, the amount format of the settings'
// "Decimal", the message-box flags), one scripted save through a fresh form of that name, and the
// import library's context put back as it was on every way out. Answers the saved ID.
int64_t entrySaveOnFile(const QString& dataFile, const QString& productPath, const QString& settingsName,
                        const QString& formName, const QStringList& assignments);

} // namespace import::entry
