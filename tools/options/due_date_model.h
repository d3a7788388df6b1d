// The due-date terms editor's records: table DueDate in order of days, one term at a time, with
// the states Empty, Browse and Entry.
#pragma once

#include "platform/data/recordset.h"

#include <QString>
#include <memory>

namespace platform {
class Connection;
}

namespace tools::options {

class DueDateRecords
{
public:
    enum class State { Empty, Browse, Entry };
    enum class SaveResult { Saved, NameMissing, NameExists };

    explicit DueDateRecords(std::shared_ptr<platform::Connection> cnn);

    State state() const { return m_state; }
    bool adding() const { return m_adding; }
    int64_t count() const;
    // 1-based position of the current row, 0 when there is none.
    int64_t position() const;

    // The current row's values ("" for a Null or no row).
    QString aName() const;
    QString eName() const;
    QString days() const;
    int64_t currentId() const;

    void first();
    void last();
    void next();
    // Answers false when it passed the first row (the window beeps).
    bool previous();

    // Entry: a new row, or a change of the current one.
    void beginAdd();
    void beginEdit();
    // Saves the typed values; refusals leave the entry open. The duplicate search and the write run
    // in one IMMEDIATE transaction, so two workstations cannot both add the same Arabic name.
    SaveResult save(const QString& aName, const QString& eName, const QString& days);
    // Drops the entry: Browse on the first row, or Empty.
    void cancel();
    // Deletes the current row: Browse on the first row, or Empty.
    void removeCurrent();

private:
    void reload();
    void settle();

    std::shared_ptr<platform::Connection> m_cnn;
    platform::Recordset m_rs;
    State m_state = State::Empty;
    bool m_adding = false;
};

} // namespace tools::options
