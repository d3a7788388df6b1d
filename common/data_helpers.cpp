// The field, combo, grid and picture helpers shared by the libraries' windows.
#include "common/data_helpers.h"

#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/recordset.h"
#include "platform/data/statement.h"
#include "platform/store/settings_store.h"
#include "platform/ui/colors.h"
#include "platform/ui/controls.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/message_box.h"
#include "platform/ui/mouse_pointer.h"

#include <QFile>
#include <QPixmap>
#include <cmath>

namespace common {

using platform::Error;
using platform::Variant;
namespace ui = platform::ui;

namespace {

// Raised below when a needed control pointer is null.
constexpr int ErrObjectNotSet = 91;
// Raised when the logo bytes do not load as a picture.
constexpr int ErrInvalidPicture = 481;

// The value as the classic text of a field: Null gives "", Yes/No "True"/"False".
QString fieldText(const Variant& v, platform::DataType type)
{
    // Null and Empty both give "", so callers cannot tell them from an empty text. A Yes/No column
    // gives boolText only when the value is numeric; otherwise it falls through to CStr.
    if (v.isNull() || v.isEmpty()) return {};
    if (type == platform::DataType::YesNo && v.isNumeric()) return platform::boolText(platform::Val(v) != 0);
    return platform::CStr(v);
}

QString readFirstValue(platform::Connection& cnn, const QString& sql, const QString& vField,
                       const platform::Params& params)
{
    // Only the first row is stepped to; a query with no row gives "".
    platform::Statement st(cnn.shared_from_this(), sql);
    st.bindAll(params);
    if (!st.step()) return {};
    int col = 0;
    // A plain column name is read by name, so that "Select AName ..." fails loudly when the
    // column is missing instead of answering another column's value.
    if (!vField.contains(QLatin1Char('.')) && !vField.contains(QLatin1Char(')'))) {
        // -1 marks "not found yet". The match ignores case and trims vField, so " name " finds
        // column NAME. Names holding "." or ")" skip this search and read column 0.
        col = -1;
        for (int i = 0; i < st.columnCount(); ++i) {
            if (st.columnName(i).compare(vField.trimmed(), Qt::CaseInsensitive) == 0) {
                col = i;
                break;
            }
        }
        if (col < 0) throw Error(platform::err::ItemNotFound, {}, QStringLiteral("GetFieldValue"));
    }
    // The type comes from the column's declared type, which is how Yes/No columns come back as
    // "True"/"False".
    return fieldText(st.column(col), platform::dataTypeOf(st.columnDeclaredType(col)));
}

// Runs a step whose failure the caller ignores by design.
template <class F> void ignoreFailure(F&& step)
{
    // Catches every exception, std or not.
    try {
        step();
    } catch (...) {
    }
}

// List access over the two kinds that carry item data, as late binding reached either.
struct ListAccess
{
    ui::ComboBox* combo = nullptr;
    ui::ListBox* list = nullptr;

    // A null control raises 91 and a control of any other kind raises ErrNoSuchProperty, so past
    // the constructor exactly one of combo and list is set.
    explicit ListAccess(ui::Control* c, const char* who)
    {
        if (!c) throw Error(ErrObjectNotSet, {}, QString::fromLatin1(who));
        combo = qobject_cast<ui::ComboBox*>(c);
        list = qobject_cast<ui::ListBox*>(c);
        if (!combo && !list) throw Error(ui::ErrNoSuchProperty, {}, QString::fromLatin1(who));
    }
    // Each accessor uses combo when it is set and list otherwise, which relies on the
    // constructor's guarantee.
    int count() const { return combo ? combo->listCount() : list->listCount(); }
    long itemData(int i) const { return combo ? combo->itemData(i) : list->itemData(i); }
    int listIndex() const { return combo ? combo->listIndex() : list->listIndex(); }
    void setListIndex(int i) const { combo ? combo->setListIndex(i) : list->setListIndex(i); }
};

} // namespace

platform::Connection& requireConnection(const LibraryContext& ctx, const QString& who)
{
    // The error names `who` both in its text and as its source.
    if (!ctx.cnn)
        throw Error(handover_err::NoConnection,
                    who + QStringLiteral(": no database connection was handed over (InitialCnn)"), who);
    return *ctx.cnn;
}

std::shared_ptr<platform::Connection> sharedConnection(const LibraryContext& ctx, const QString& who)
{
    // Called only for its check; the shared pointer is returned so that a Recordset can hold the
    // connection.
    requireConnection(ctx, who);
    return ctx.cnn;
}

const QString& requireSettingsName(const LibraryContext& ctx, const QString& who)
{
    // An empty name counts as not handed over.
    if (ctx.iniPath.isEmpty())
        throw Error(handover_err::NoSettingsName,
                    who + QStringLiteral(": no settings name was handed over (SeTAppPath)"), who);
    return ctx.iniPath;
}

double ValNum(const QString& text)
{
    QString s = text;
    // Removing the grouping commas first lets "1,234.5" read as 1234.5 instead of stopping at 1.
    s.remove(QLatin1Char(','));
    return platform::Val(s);
}

QString GetFieldValue(const LibraryContext& ctx, const QString& vTable, const QString& vField,
                      QString& vCondition)
{
    platform::Connection& cnn = requireConnection(ctx, QStringLiteral("GetFieldValue"));
    // The caller's own variable keeps the " WHERE " prefix after the call.
    if (!vCondition.isEmpty()) vCondition = QStringLiteral(" WHERE ") + vCondition;
    const QString sql = QStringLiteral("Select ") + vField + QStringLiteral(" From  ") + vTable + vCondition;
    return readFirstValue(cnn, sql, vField, {});
}

QString GetFieldValue(const LibraryContext& ctx, const QString& vTable, const QString& vField,
                      const QString& condition, const platform::Params& params)
{
    platform::Connection& cnn = requireConnection(ctx, QStringLiteral("GetFieldValue"));
    QString sql = QStringLiteral("Select ") + vField + QStringLiteral(" From  ") + vTable;
    // Unlike the overload above, the caller's condition is left unchanged.
    if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
    return readFirstValue(cnn, sql, vField, params);
}

int32_t GetLastBranch(const LibraryContext& ctx)
{
    const QString& name = requireSettingsName(ctx, QStringLiteral("GetLastBranch"));
    // A missing key gives "-1", so a workstation that never chose a branch gets -1.
    const QString stored = platform::SettingsStore(name).value(
        QStringLiteral("Setting"), QStringLiteral("LastBranch"), QStringLiteral("-1"));
    // For example, a stored "1,005" becomes 1005, and text that is no number becomes 0.
    return platform::CLng(Variant(ValNum(stored)));
}

void SetComboItem(ui::Control* CboBox, int32_t Ind)
{
    const ListAccess box(CboBox, "SetComboItem");
    // The selection is cleared first, so when no item data matches, nothing stays chosen.
    box.setListIndex(-1);
    const int n = box.count();
    for (int i = 0; i < n; ++i) {
        if (box.itemData(i) == Ind) {
            box.setListIndex(i);
            return;
        }
    }
}

int32_t GetComboID(ui::Control* Cbo)
{
    const ListAccess box(Cbo, "GetComboID");
    const int i = box.listIndex();
    // Nothing chosen gives 0, the same as an item whose data is 0.
    if (i < 0) return 0;
    return int32_t(box.itemData(i));
}

void FillCombo(const LibraryContext& ctx, ui::ComboBox* CboBox, const QString& TbName,
               const QString& vFieldName, const QString& vFieldID, int32_t vBranchID)
{
    platform::Connection& cnn = requireConnection(ctx, QStringLiteral("FillCombo"));
    if (!CboBox) throw Error(ErrObjectNotSet, {}, QStringLiteral("FillCombo"));

    // What is chosen now, so that a refill keeps it.
    long chosenId = -1;
    QString typed;
    // The selection is kept by its item data, not its index, because the refill may order the rows
    // differently.
    if (CboBox->listIndex() >= 0)
        chosenId = CboBox->itemData(CboBox->listIndex());
    else
        typed = CboBox->text();

    // The table and its columns are the caller's by design; the branch is a bound value.
    QString sql = QStringLiteral("SELECT ") + vFieldID + QLatin1Char(',') + vFieldName +
                  QStringLiteral(" FROM ") + TbName;
    platform::Params params;
    // 0 means every branch, so the statement gets no WHERE clause and no parameter.
    if (vBranchID != 0) {
        sql += QStringLiteral(" WHERE BranchID=?");
        params.append(platform::Param(int(vBranchID)));
    }
    platform::Statement st(cnn.shared_from_this(), sql);
    st.bindAll(params);

    // The box is only cleared once the statement has been built and bound, so a failing query
    // leaves the old items in place.
    CboBox->clear();
    while (st.step()) {
        const Variant name = st.column(1);
        // The ID column is read as text, then has its commas removed and is read as a number:
        // "1,200" becomes item data 1200.
        if (name.isNull()) continue;
        const Variant id = st.column(0);
        CboBox->addItem(fieldText(name, platform::dataTypeOf(st.columnDeclaredType(1))));
        // newIndex is the index of the item just added.
        CboBox->setItemData(CboBox->newIndex(), long(platform::CLng(Variant(ValNum(id.text())))));
    }

    // Reselects by the remembered ID. With chosenId -1, nothing is selected unless some row's ID
    // is -1.
    SetComboItem(CboBox, int32_t(chosenId));
    // The typed text is restored only when nothing had been chosen; a failure to set it is
    // ignored.
    if (chosenId == -1) ignoreFailure([&] { CboBox->setText(typed); });
}

void FillGridSN(ui::MSFlexGrid* Grd, bool WithOutSerial, int32_t RowColor)
{
    // A null grid does nothing. Each step below is wrapped on its own so that one failing property
    // does not stop the rest.
    if (!Grd) return;
    int oldRow = 0, oldCol = 0;
    ignoreFailure([&] { ui::setScreenMousePointer(ui::vbHourglass); });
    ignoreFailure([&] { oldRow = Grd->row(); });
    ignoreFailure([&] { oldCol = Grd->col(); });
    ignoreFailure([&] { Grd->setVisible(false); });

    int lastRow = 0;
    // Row 0 is the header and is left alone. A grid with a single row gives lastRow 0 and skips
    // the loop.
    ignoreFailure([&] { lastRow = Grd->rows() - 1; });
    const QColor white = Qt::white;
    QColor stripe = white;
    // The unsigned cast keeps the bit pattern of a negative colour Long.
    ignoreFailure([&] { stripe = ui::colorFromLong(long(uint32_t(RowColor))); });
    for (int r = 1; r <= lastRow; ++r) {
        ignoreFailure([&] { Grd->setCol(0); });
        ignoreFailure([&] { Grd->setRow(r); });
        ignoreFailure([&] { Grd->setRedraw(false); });
        ignoreFailure([&] { Grd->setFillStyle(ui::MSFlexGrid::flexFillRepeat); });
        if (!WithOutSerial) ignoreFailure([&] { Grd->setTextMatrix(r, 0, QString::number(r)); });
        // The selected range: with serials it runs from column 1 to cols - fixedCols, without them
        // from 0 to cols - 1. For 5 columns with 1 fixed, that is 1..4 or 0..4.
        ignoreFailure([&] {
            const int first = WithOutSerial ? 0 : 1;
            const int last = WithOutSerial ? Grd->cols() - 1 : Grd->cols() - Grd->fixedCols();
            Grd->setRow(r);
            Grd->setCol(first);
            Grd->setRowSel(r);
            Grd->setColSel(last);
        });
        // Every row is painted white first, and even rows (2, 4, ...) are then repainted with the
        // stripe colour.
        ignoreFailure([&] { Grd->setCellBackColor(white); });
        if (r % 2 == 0) ignoreFailure([&] { Grd->setCellBackColor(stripe); });
        // Fill style goes back to single so that later single-cell changes do not spread over the
        // selected range.
        ignoreFailure([&] { Grd->setFillStyle(ui::MSFlexGrid::flexFillSingle); });
        ignoreFailure([&] { Grd->setRedraw(true); });
        ignoreFailure([&] { Grd->setCol(1); });
    }

    ignoreFailure([&] { Grd->setRow(oldRow); });
    ignoreFailure([&] { Grd->setCol(oldCol); });
    ignoreFailure([&] { ui::setScreenMousePointer(ui::vbDefault); });
    ignoreFailure([&] { Grd->setVisible(true); });
}

std::optional<QByteArray> readLogoBytes(const LibraryContext& ctx, const QString& column)
{
    platform::Recordset rs(sharedConnection(ctx, QStringLiteral("LogoPicture")),
                           QStringLiteral("Select * From Logo"));
    // No row gives nullopt, which callers tell apart from an empty column (empty bytes).
    if (rs.recordCount() == 0) return std::nullopt;
    // Pieces keep a large picture from being copied whole through one value.
    platform::Field field = rs.field(column);
    QByteArray bytes;
    // Reads until a piece comes back empty.
    for (;;) {
        const QByteArray piece = field.getChunk(LogoPieceBytes);
        if (piece.isEmpty()) break;
        bytes += piece;
    }
    return bytes;
}

namespace {

void setPicture(ui::Control* target, const QPixmap& picture)
{
    // Only PictureBox and Image take the picture. A null target raises 91 and any other control
    // raises ErrNoSuchProperty.
    if (auto* box = qobject_cast<ui::PictureBox*>(target))
        box->setPicture(picture);
    else if (auto* image = qobject_cast<ui::Image*>(target))
        image->setPicture(picture);
    else
        throw Error(target ? ui::ErrNoSuchProperty : ErrObjectNotSet, {}, QStringLiteral("LogoPicture"));
}

void readLogo(const LibraryContext& ctx, ui::Control* picture, const QString& column)
{
    const std::optional<QByteArray> bytes = readLogoBytes(ctx, column);
    if (!bytes) {
        // With no row in Logo, the control is cleared. An empty column, below, leaves the current
        // picture as it is.
        setPicture(picture, QPixmap());
        return;
    }
    if (bytes->isEmpty()) return;
    // The picture is loaded from memory: no shared file in the product folder that another
    // process could overwrite while it is read, and no stale bytes of a longer, older picture.
    QPixmap pixmap;
    if (!pixmap.loadFromData(*bytes))
        throw Error(ErrInvalidPicture, QStringLiteral("Invalid picture"), QStringLiteral("LogoPicture"));
    setPicture(picture, pixmap);
}

void saveLogo(const LibraryContext& ctx, const QString& fileName, const QString& column)
{
    platform::Recordset rs(sharedConnection(ctx, QStringLiteral("LogoPicture")),
                           QStringLiteral("Select * From Logo"));
    // An empty table gets a new row. The empty-name and empty-file cases below then cancel it, so
    // nothing is saved.
    if (rs.recordCount() == 0) rs.addNew();
    if (fileName.isEmpty()) {
        rs.cancelUpdate();
        return;
    }
    QFile file(fileName);
    // When opening fails, an existing file gives PermissionDenied and a missing one gives
    // FileNotFound.
    if (!file.open(QIODevice::ReadOnly))
        throw Error(file.exists() ? platform::err::PermissionDenied : platform::err::FileNotFound, {},
                    QStringLiteral("LogoPicture"));
    const qint64 length = file.size();
    if (length == 0) {
        rs.cancelUpdate();
        return;
    }
    platform::Field field = rs.field(column);
    // The leading remainder first, then whole pieces: the bytes land exactly as they stand.
    const qint64 remainder = length % LogoPieceBytes;
    if (remainder != 0) field.appendChunk(file.read(remainder));
    for (qint64 done = remainder; done < length; done += LogoPieceBytes) {
        const QByteArray piece = file.read(LogoPieceBytes);
        // A short read means the file did not yield the size it reported; the loop stops with an
        // error.
        if (piece.size() != LogoPieceBytes)
            throw Error(platform::err::DataEngine, QStringLiteral("Could not read '%1'.").arg(fileName),
                        QStringLiteral("LogoPicture"));
        field.appendChunk(piece);
    }
    // The row is written only after every piece is appended.
    rs.update();
}

QString quotedIdentifier(const QString& name)
{
    QString q = name;
    // Embedded quotes are doubled, so a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

void LogoPicture(const LibraryContext& ctx, QString& mode, ui::Control* picture, const QString& fileName,
                 const QString& column)
{
    // The caller's variable comes back in capitals. Any mode other than READ, SAVE or DEL does
    // nothing.
    mode = mode.toUpper();
    try {
        if (mode == QLatin1String("READ")) {
            readLogo(ctx, picture, column);
        } else if (mode == QLatin1String("SAVE")) {
            saveLogo(ctx, fileName, column);
        } else if (mode == QLatin1String("DEL")) {
            // The UPDATE has no WHERE, so the column is cleared in every row of Logo.
            requireConnection(ctx, QStringLiteral("LogoPicture"))
                .execute(QStringLiteral("UPDATE Logo Set ") + quotedIdentifier(column) +
                         QStringLiteral("=Null"));
        }
    } catch (const Error& e) {
        // Only platform::Error and std::exception are caught and shown; any other exception leaves
        // the call.
        ui::msgBox(e.description(), ui::vbOKOnly, ctx.appTitle);
    } catch (const std::exception& e) {
        ui::msgBox(QString::fromLocal8Bit(e.what()), ui::vbOKOnly, ctx.appTitle);
    }
}

} // namespace common
