// FrmBookMark: the marked documents of one type, from which the user views one or removes marks.
#pragma once

#include "common/context.h"
#include "platform/ui/controls.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/form.h"
#include "tools/lookups/bookmarks.h"

namespace tools::lookups {

class FrmBookMark : public platform::ui::Form
{
    Q_OBJECT
public:
    FrmBookMark(common::LibraryContext& ctx, const BookmarkKind& kind);

    // Titles, rows, numbering, the buttons' state and the type name in the caption.
    void fill();

    // The row colour of the numbered rows (red 200, green 250, blue 180).
    static constexpr int32_t RowColor = 0xB4FAC8;

    platform::ui::MSFlexGrid* GrdBookmark;
    platform::ui::CommandButton *CmdView, *CmdDel, *CmdClose;

protected:
    void onLoad() override;
    void onActivate() override;

private:
    void view();
    void remove();
    void showRowsState();
    QString msg(const QString& text) const;

    common::LibraryContext& m_ctx;
    BookmarkKind m_kind;
};

} // namespace tools::lookups
