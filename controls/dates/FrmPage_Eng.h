// FrmPage_Eng: the English month page; a click marks a day, a double click chooses it and closes.
#pragma once

#include "controls/dates/month_page.h"

namespace dates {

class FrmPage_Eng : public MonthPage
{
    Q_OBJECT
public:
    FrmPage_Eng();

protected:
    void dayClicked(int cell) override;
    void dayDoubleClicked(int cell) override { markAndClose(cell); }
};

} // namespace dates
