// platform::Recordset and Field: client-side recordsets over a statement or a table.
#pragma once

#include "platform/core/variant.h"
#include "platform/data/data_types.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace platform {

class Connection;
class Recordset;

// One condition of a Filter or Find: field, operator, value. The value is compared in memory
// (never placed into statement text). Text compares without regard to case; a number field
// compared with text converts the text as a number (text that is no number never matches).
// Null matches only IsNull. Like takes "*" or "%" for any run and "?" or "_" for one character.
// Contains, StartsWith and TextEq compare the field's text with the value's text taken literally
// (no character of it is a wildcard), without regard to case.
struct Criterion
{
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge, Like, IsNull, IsNotNull, Contains, StartsWith, TextEq };
    QString field;
    Op op = Op::Eq;
    Variant value;
};
// All conditions must hold.
using Criteria = QList<Criterion>;

struct SortKey
{
    QString field;
    bool descending = false;
};

// A field of the current record: a light handle into its recordset (valid while it is open).
class Field
{
public:
    QString name() const;
    int index() const { return m_index; }
    // The declared type as written in the table ("VARCHAR(50) COLLATE NOCASE"); empty for
    // expressions.
    QString declaredType() const;
    DataType type() const;
    // The classic type code of the column (classicTypeOf), which tells a small integer, a byte and
    // a long integer apart where type() does not.
    int classicType() const;
    // Size in the declared type ("VARCHAR(50)" -> 50), 0 when none.
    int definedSize() const;
    // The base table's column, empty for an expression (such a field cannot be written).
    QString baseColumn() const;

    // Value of the current record (the edit buffer while editing or adding). Yes/No columns
    // give a Yes/No value, so text() reads "True"/"False". Raises 3021 at BOF/EOF.
    Variant value() const;
    // The value as text: Null gives "", Yes/No "True"/"False".
    QString text() const;
    bool isNull() const { return value().isNull(); }
    // Byte length of the value (text in UTF-8), 0 for Null.
    int64_t actualSize() const;

    // Assigns into the edit buffer (starts editing the current record when not adding).
    // Numeric fields refuse text that is not a number (error 13); Yes/No take what CBool takes;
    // text longer than the defined size raises DataEngine. Raises 3021 at BOF/EOF.
    void setValue(const Variant& v);
    Field& operator=(const Variant& v)
    {
        setValue(v);
        return *this;
    }
    // A Field is a handle: copying one copies the handle. Assigning one field to another would
    // be ambiguous (handle or value?), so write rs["A"] = rs["B"].value().
    Field(const Field&) = default;
    Field& operator=(const Field&) = delete;

    // Long binary values in pieces: getChunk gives the next `size` bytes of the current value
    // (fewer at its end, an empty array once it is all read; the position starts over when the
    // record changes). appendChunk adds bytes to the edit buffer's value (the first call after
    // a move or Update starts from an empty value).
    QByteArray getChunk(int64_t size);
    void appendChunk(const QByteArray& bytes);

private:
    friend class Recordset;
    Field(Recordset* rs, int index) : m_rs(rs), m_index(index) {}
    Recordset* m_rs;
    int m_index;
};

// Client-side recordset: every row is read when it opens and no statement stays open afterwards,
// so other processes can write. Moves, Filter, Find and Sort work on the rows in memory; AddNew,
// Update and Delete are written through to the base table at once (by its INTEGER PRIMARY KEY, by
// rowid where the table declares none).
//
// Updatable when every column that comes from a table comes from the same table and the row's
// key can be read (a table opened by name always can; for a statement the key is added to what it
// selects when it does not already select it). Fields that are expressions are read-only. Writing
// to a recordset that is not updatable raises err::DataEngine.
//
// Errors: reading or writing fields at BOF/EOF, Update/Delete with no current record raise 3021;
// an unknown field name raises 3265; engine failures raise err::DataEngine with its message.
class Recordset
{
public:
    enum class EditMode { None, Editing, Adding };
    // absolutePosition() when there is no current record
    static constexpr int64_t PosBOF = -2;
    static constexpr int64_t PosEOF = -3;

    Recordset() = default;
    // Opens on a table name (a plain or quoted identifier) or on a SELECT statement with bound
    // parameters ("?", ValueList expands). Moves to the first record.
    Recordset(std::shared_ptr<Connection> cnn, const QString& source, const Params& params = {});
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    void open(std::shared_ptr<Connection> cnn, const QString& source, const Params& params = {});
    void openTable(std::shared_ptr<Connection> cnn, const QString& table);
    void close();
    bool isOpen() const { return m_open; }
    // The connection the recordset reads and writes through (null before it is opened).
    const std::shared_ptr<Connection>& connection() const { return m_cnn; }
    // Runs the source again with the same parameters; keeps Filter and Sort; moves to the first.
    void requery();

    bool isUpdatable() const { return !m_baseTable.isEmpty(); }
    const QString& baseTable() const { return m_baseTable; }

    // Records visible through the filter; exact.
    int64_t recordCount() const;
    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveLast();
    void moveNext();     // at EOF raises 3021
    void movePrevious(); // at BOF raises 3021
    // 1-based position among the visible records, PosBOF/PosEOF when there is none.
    int64_t absolutePosition() const;
    void setAbsolutePosition(int64_t position); // 1..recordCount(), else error 5

    int fieldCount() const;
    Field field(int index);           // raises 3265 when out of range
    Field field(const QString& name); // without regard to case; raises 3265 when missing
    Field operator[](const QString& name) { return field(name); }
    Field operator[](int index) { return field(index); }
    bool hasField(const QString& name) const;
    int fieldIndex(const QString& name) const; // -1 when missing
    QStringList fieldNames() const;
    // The value of a field in the visible record at a 1-based position, without moving the current
    // record (a grid reads the rows it shows this way). Out of range raises 3021 / 3265.
    Variant valueAt(int64_t position, int index) const;

    // Filter: only the records that meet all the criteria (or, for setFilterAny, any of the
    // groups) are visible; moves to the first. An empty list clears the filter.
    void setFilter(const Criteria& criteria);
    void setFilterAny(const QList<Criteria>& groups);
    void clearFilter() { setFilter({}); }
    bool isFiltered() const { return !m_filter.isEmpty(); }

    // Find: from the current record (or the next one with skipCurrent) forward, or backward,
    // to the first record that meets the criteria; false and EOF (BOF going backward) when none.
    bool find(const Criteria& criteria, bool skipCurrent = false, bool forward = true);

    // Sort by fields (stable; Null first ascending); an empty list gives the order of the source.
    void setSort(const QList<SortKey>& keys);
    // "Name, Price DESC": field names with ASC/DESC, checked against the fields (never SQL).
    void setSort(const QString& fieldList);

    // Editing.
    EditMode editMode() const { return m_editMode; }
    void addNew();
    // Writes the edit buffer: INSERT for a new record (the new key and the defaults read back),
    // UPDATE by key otherwise (raises DataEngine "Row cannot be located for updating..." when
    // another writer deleted the row). Moves, Filter, Sort, Find and AddNew call it for a pending
    // edit, as the original did. Does nothing when nothing is being edited. A failure leaves the
    // edit buffer and the edit mode as they were.
    void update();
    void cancelUpdate();
    // Deletes the current record from the table and from the recordset; the position stays on
    // the deleted record (reading its fields raises 3021) until the next move.
    void deleteRecord();

private:
    friend class Field;
    struct Column
    {
        QString name;
        QString declType;
        DataType type = DataType::Unknown;
        int size = 0;
        QString baseColumn;      // empty for expressions
        char affinity = 'B';     // the engine's column affinity: I, R, N, T or B (none)
        bool hasDefault = false; // the base column has a DEFAULT
    };
    struct Row
    {
        Variant* values = nullptr; // fieldCount() values, kept in m_cells
        int64_t key = 0;
        bool deleted = false;
    };
    // The values of every row, one row after the other, in blocks that never move once made: a
    // record added or read costs no allocation of its own. Blocks double up to the size of a huge
    // page, and blocks of that size are asked to be huge pages, so large recordsets fill their
    // memory with few page faults.
    class CellStore
    {
    public:
        CellStore() = default;
        ~CellStore() { clear(); }
        CellStore(CellStore&& o) noexcept;
        CellStore& operator=(CellStore&& o) noexcept;
        CellStore(const CellStore&) = delete;
        CellStore& operator=(const CellStore&) = delete;

        Variant* allocate(size_t count);
        void clear();

    private:
        struct Block
        {
            Variant* cells;
            size_t size;
        };
        std::vector<Block> m_blocks;
        size_t m_used = 0; // cells handed out from the last block
    };

    void load();
    void rebuildView();
    bool matches(const Row& row, const Criteria& c) const;
    void checkCurrent() const;
    const Row& currentRow() const;
    Variant readValue(int col) const;
    void assign(int col, const Variant& v);
    void beginEdit();
    void resetChunks();
    void fillRowAfterWrite(bool adding, int64_t key);
    const QString& writeStatement(bool adding);

    std::shared_ptr<Connection> m_cnn;
    bool m_open = false;
    QString m_source;
    QString m_sql;
    Params m_params;
    QString m_baseTable;
    QString m_keyColumn; // base table's key column, "rowid" for a rowid table
    int m_keyField = -1; // index of the key among the fields, -1 when only held in Row::key
    std::vector<Column> m_columns;
    QHash<QString, int> m_byName;          // lower-case name -> index
    QHash<QString, int> m_byExactName;     // name as the source spells it -> index
    std::vector<bool> m_firstOfName;       // the column is the first of its name (m_byName)
    mutable size_t m_nextGuess = 0;        // the field after the one named last
    QHash<QByteArray, QString> m_writeSql; // statement text by kind and assigned fields
    CellStore m_cells;
    std::deque<Row> m_rows;  // a deque: rows added one by one never move the ones before
    std::vector<int> m_view; // indexes into m_rows, filtered and sorted
    int64_t m_pos = 0;       // index into m_view; -1 at BOF, m_view.size() at EOF
    bool m_currentDeleted = false;
    QList<Criteria> m_filter;
    QList<SortKey> m_sort;

    EditMode m_editMode = EditMode::None;
    std::vector<Variant> m_buffer;
    std::vector<Variant> m_written; // the record as written, before it goes into its row
    // The statement of the last write and what it was for, so that a run of records with the
    // same fields assigned finds it at once.
    const QString* m_lastWrite = nullptr;
    std::vector<bool> m_lastDirty;
    bool m_lastAdding = false;
    std::vector<bool> m_dirty;
    std::vector<int64_t> m_chunkPos;
    std::vector<bool> m_chunkAppending;
};

} // namespace platform
