// FrmPage: the Arabic month page; a click on a day chooses it and closes the page.
#pragma once

#include "controls/dates/month_page.h"

namespace dates {

class FrmPage : public MonthPage
{
    Q_OBJECT
public:
    FrmPage();

protected:
    void dayClicked(int cell) override { markAndClose(cell); }
    void dayDoubleClicked(int) override {}
};

} // namespace dates
