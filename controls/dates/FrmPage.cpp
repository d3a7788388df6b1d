// FrmPage: the Arabic month page.
#include "controls/dates/FrmPage.h"

namespace dates {

FrmPage::FrmPage() : MonthPage(QStringLiteral("FrmPage"), false) {}

} // namespace dates
