// The setup library's sub-card lists, on the common kit's walks over the card tree (which stop
// when a card comes round again, so a loop in fFather ends them).
#include "setup/card_lists.h"

#include "common/card_trees.h"
#include "setup/setup_context.h"

namespace setup {

QString GetSubCardsIDs(int32_t branch, const QString& CardNo)
{
    return common::GetSubCardsIDs(context(), branch, CardNo, true);
}

void UpdateSubCardsID(const QString& AccNo, int32_t branch, common::CardProgress* progress)
{
    common::UpdateSubCardsID(context(), AccNo, branch, false, progress, true);
}

} // namespace setup
