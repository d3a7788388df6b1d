// FrmPage_Eng: the English month page.
#include "controls/dates/FrmPage_Eng.h"

namespace dates {

FrmPage_Eng::FrmPage_Eng() : MonthPage(QStringLiteral("FrmPage_Eng"), true) {}

void FrmPage_Eng::dayClicked(int cell)
{
    int16_t k = static_cast<int16_t>(cell);
    HighlightDay(k, *this);
}

} // namespace dates
