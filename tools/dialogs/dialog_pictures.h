// The pictures of the small dialogs, drawn here: the question icon and the sample chart picture.
#pragma once

#include <QPixmap>

namespace tools::dialogs {

// A 32 by 32 question mark in a blue disc, beside the yes/no question.
QPixmap questionIcon();

// The sample picture, 630 by 273 pixels: where the accounts for deferred goods transfers between
// branches belong in the chart of accounts, a debit excerpt and a credit excerpt side by side.
QPixmap samplePicture();

} // namespace tools::dialogs
