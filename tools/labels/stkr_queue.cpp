// The label queue members.
#include "tools/labels/stkr_queue.h"

#include "common/data_helpers.h"
#include "common/language.h"
#include "platform/data/connection.h"
#include "platform/data/recordset.h"
#include "platform/ui/message_box.h"
#include "tools/labels/FrmPrnStkr.h"

#include <memory>

namespace tools::labels {

platform::Recordset& StkrRec()
{
    // A function-local static, so every caller shares one recordset, built on the first call.
    static platform::Recordset rec;
    return rec;
}

bool StkrOpenRec(const common::LibraryContext& ctx, int32_t vUserID)
{
    platform::Recordset& rec = StkrRec();
    bool any = false;
    try {
        // Closing and then replacing the recordset makes each open start from nothing, whatever an
        // earlier run left in it.
        rec.close();
        rec = platform::Recordset();
        auto cnn = common::sharedConnection(ctx, QStringLiteral("StkrOpenRec"));
        rec.open(cnn, QStringLiteral("Select * From Stkr Where UserID=? Order By ItemNo"),
                 {platform::Param(platform::Variant(vUserID))});
        // An exception while connecting, opening or counting is treated like an empty queue, so
        // the same message is shown and false is returned.
        any = rec.recordCount() > 0;
    } catch (const std::exception&) {
        any = false;
    }
    if (!any)
        platform::ui::msgBox(common::GetLangMsg(ctx, QStringLiteral("لا توجد أصناف لطباعتها")),
                             platform::ui::vbCritical + common::MsgRtlFlags(ctx));
    return any;
}

void StkrShowForm(const common::LibraryContext& ctx)
{
    auto form = std::make_unique<FrmPrnStkr>(ctx);
    form->showModal();
}

void StkrCloseRec(const common::LibraryContext& ctx, int32_t vUserID)
{
    // Each step has its own guard, so the recordset is still closed when the delete fails.
    try {
        common::requireConnection(ctx, QStringLiteral("StkrCloseRec"))
            .execute(QStringLiteral("Delete From Stkr Where UserID=?"),
                     {platform::Param(platform::Variant(vUserID))});
    } catch (const std::exception&) {
    }
    try {
        StkrRec().close();
    } catch (const std::exception&) {
    }
}

} // namespace tools::labels
