// FrmBrowseCost: the cost-centre tree browser, the account tree browser's window with the
// cost-centre profile (table Costing, its captions and messages, no kept tree).
#pragma once

#include "common/FrmBrowseAcc.h"

namespace tools::accounts {

using common::CardTreeKind;
using common::FrmBrowseAcc;

class FrmBrowseCost : public FrmBrowseAcc
{
public:
    explicit FrmBrowseCost(common::LibraryContext& ctx)
        : FrmBrowseAcc(ctx, CardTreeKind::costCentres(), QStringLiteral("FrmBrowseCost"))
    {
    }
};

} // namespace tools::accounts
