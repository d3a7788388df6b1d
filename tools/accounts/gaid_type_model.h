// The journal-entry types editor's rules without a window: the sorted records of GaidType, the
// command modes, stepping, adding, editing, saving with the Arabic-name clash, deleting (refused
// while a journal header or the company option names the type) and showing a type by its ID.
#pragma once

#include "common/context.h"
#include "platform/data/recordset.h"

#include <QString>

namespace tools::accounts {

class GaidTypeModel
{
public:
    enum class Mode { Empty = 0, Editing = 1, Browsing = 2 };
    enum class Action { None, Add, Edit };
    enum class Save { Saved, NamesEmpty, NameClash };
    enum class Delete { Deleted, NowEmpty, InUse };

    // english: the language letter is "E" (the records sort by EName, else by AName).
    GaidTypeModel(const common::LibraryContext& ctx, bool english);

    Mode mode() const { return m_mode; }
    Action action() const { return m_action; }
    // The name boxes as the window shows them (the window writes them back before saving).
    QString aName, eName;
    // "1 من 3", or "فارغ" in the empty state, translated.
    QString position() const { return m_position; }

    int64_t count() const { return m_rs.recordCount(); }
    int64_t currentId() const;

    // Shows the current record in the boxes and sets the mode (Browsing, or Empty when none).
    void viewRec();
    void setMode(Mode m) { m_mode = m; }

    // Navigation; each gives true where the window beeps.
    void first();
    void last();
    bool next();
    bool previous();

    void add();
    void edit();
    // Stores aName/eName as a new or edited type; on success the stored type becomes current.
    Save save();
    // Drops a pending add or edit and shows the first type.
    void cancel();
    // Deletes the current type. NowEmpty: the table emptied and the add command is under way.
    Delete remove();
    // Shows the type with that ID (0 does nothing); a missing ID shows the empty state.
    void showId(int64_t id);

private:
    void reread();
    QString msg(const QString& text) const;

    const common::LibraryContext& m_ctx;
    bool m_english;
    platform::Recordset m_rs;
    Mode m_mode = Mode::Empty;
    Action m_action = Action::None;
    QString m_position;
};

} // namespace tools::accounts
