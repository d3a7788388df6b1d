// Data source registration, list filling, status line, and file copy and move.
#include "closing/data_helpers.h"

#include "closing/closing_context.h"
#include "common/data_helpers.h"
#include "common/language.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/compaction.h"
#include "platform/data/connection.h"
#include "platform/data/file_hold.h"
#include "platform/data/statement.h"
#include "platform/store/data_sources.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace closing {

namespace ui = platform::ui;
using platform::Variant;

bool RegisterAccessDsn(const QString& name, const QString& path)
{
    // The work name's registration stops after the file; the host's own name keeps its user. No
    // password goes into either: the store keeps none.
    QString attributes =
        QStringLiteral("Driver={%1};Dbq=%2").arg(AccessDriver, platform::DataSources::attributeValue(path));
    if (name.compare(WorkDataSource, Qt::CaseInsensitive) != 0) attributes += QStringLiteral(";Uid=Admin");
    try {
        platform::DataSources::registerFromAttributeText(name, AccessDriver, attributes);
        return true;
    } catch (const platform::Error& e) {
        ui::msgBox(QStringLiteral("Error number: %1\r%2").arg(e.number()).arg(e.description()), ui::vbOKOnly,
                   context().appTitle);
        return false;
    }
}

namespace {

struct ListBoxes
{
    ui::ComboBox* combo = nullptr;
    ui::ListBox* list = nullptr;
};

ListBoxes boxesOf(ui::Control* c, const char* who)
{
    ListBoxes b{qobject_cast<ui::ComboBox*>(c), qobject_cast<ui::ListBox*>(c)};
    if (!c)
        throw platform::Error(91, QStringLiteral("Object variable or With block variable not set"),
                              QString::fromLatin1(who));
    if (!b.combo && !b.list)
        throw platform::Error(438, QStringLiteral("Object doesn't support this property or method"),
                              QString::fromLatin1(who));
    return b;
}

QPointer<ui::Label>& statusLabel()
{
    static QPointer<ui::Label> label;
    return label;
}

} // namespace

int32_t GetComboID(ui::Control* box)
{
    const ListBoxes b = boxesOf(box, "GetComboID");
    const int i = b.combo ? b.combo->listIndex() : b.list->listIndex();
    if (i < 0) return -1;
    return int32_t(b.combo ? b.combo->itemData(i) : b.list->itemData(i));
}

void FillListFromTable(ui::Control* list, const QString& table,
                       const std::shared_ptr<platform::Connection>& cnn)
{
    const ListBoxes b = boxesOf(list, "FillListFromTable");
    if (!cnn)
        throw platform::Error(91, QStringLiteral("Object variable or With block variable not set"),
                              QStringLiteral("FillListFromTable"));
    int32_t chosen = -1;
    QString typed;
    const int index = b.combo ? b.combo->listIndex() : b.list->listIndex();
    if (index >= 0)
        chosen = GetComboID(list);
    else
        typed = list->text();

    const QString nameColumn = common::GetLanguage(context()) + QStringLiteral("Name");
    platform::Statement st(cnn, QStringLiteral("SELECT * FROM %1").arg(table));
    int nameCol = -1, idCol = -1;
    for (int i = 0; i < st.columnCount(); ++i) {
        if (st.columnName(i).compare(nameColumn, Qt::CaseInsensitive) == 0) nameCol = i;
        if (st.columnName(i).compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0) idCol = i;
    }
    if (nameCol < 0 || idCol < 0)
        throw platform::Error(3265, QStringLiteral("Item not found in this collection."),
                              QStringLiteral("FillListFromTable"));
    if (b.combo)
        b.combo->clear();
    else
        b.list->clear();
    while (st.step()) {
        const Variant name = st.column(nameCol);
        if (name.isNull()) continue;
        const long id = long(platform::Val(st.column(idCol)));
        if (b.combo) {
            b.combo->addItem(name.text());
            b.combo->setItemData(b.combo->newIndex(), id);
        } else {
            b.list->addItem(name.text());
            b.list->setItemData(b.list->newIndex(), id);
        }
    }
    common::SetComboItem(list, chosen);
    if (chosen == -1) {
        try {
            list->setText(typed);
        } catch (const platform::Error&) {
            // A drop-down list takes no typed text: it stays as it is.
        }
    }
}

void FillListFromTable(ui::Control* list, const QString& table)
{
    FillListFromTable(list, table, state().WorkConnection);
}

void setStatusLabel(ui::Label* label)
{
    statusLabel() = label;
}

void ShowStatus(const QString& text)
{
    ui::Label* label = statusLabel();
    if (!label) return;
    label->setCaption(text);
    label->refresh();
}

namespace {

// Copies source into a new temporary file beside target; answers its path, or "" on failure.
QString copyBeside(const QString& source, const QString& target)
{
    const QString temp = platform::temporarySibling(target);
    if (!QFile::copy(source, temp)) {
        QFile::remove(temp);
        return {};
    }
    return temp;
}

} // namespace

int32_t CopyFileTo(const QString& source, const QString& target)
{
    try {
        if (!QFileInfo(source).isFile()) return 0;
        // A data file that another program reads or writes is not replaced under it: SQLite's own
        // hold on it until the copy has taken its place.
        std::unique_ptr<platform::ExclusiveFileHold> hold;
        if (QFileInfo::exists(target)) {
            try {
                hold = platform::ExclusiveFileHold::tryTake(target);
                if (!hold) return 0;
            } catch (const platform::Error&) {
                // Not a database: replaced as any file.
            }
        }
        const QString temp = copyBeside(source, target);
        if (temp.isEmpty()) return 0;
        if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
            QFile::remove(temp);
            return 0;
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

int32_t MoveFileTo(const QString& source, const QString& target)
{
    try {
        if (!QFileInfo(source).isFile()) return 0;
        const QByteArray from = QFile::encodeName(source);
        const QByteArray to = QFile::encodeName(target);
        // A rename that never replaces: it fails when the target exists.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return 1;
        if (errno == EEXIST) return 0;
        // A file system without that rename: link() never replaces either, and the move is then
        // complete once the source name goes.
        if (errno != EXDEV && ::link(from.constData(), to.constData()) == 0) {
            if (::unlink(from.constData()) != 0) {
                ::unlink(to.constData());
                return 0;
            }
            return 1;
        }
        if (errno != EXDEV) return 0;
        // Another file system: a whole copy beside the target first, linked into place (which fails
        // when a target appeared meanwhile), then the source removed.
        const QString temp = copyBeside(source, target);
        if (temp.isEmpty()) return 0;
        const QByteArray tmp = QFile::encodeName(temp);
        const bool placed = ::link(tmp.constData(), to.constData()) == 0;
        ::unlink(tmp.constData());
        if (!placed) return 0;
        if (::unlink(from.constData()) != 0) {
            ::unlink(to.constData());
            return 0;
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

} // namespace closing
