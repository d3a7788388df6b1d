// The dialer's rules: dialled digits, dial-string characters, modem commands.
#include "tools/dialer/dial_rules.h"

namespace tools::dialer {

QString dialledDigits(bool withInt, const QString& intCode, bool withLocal, const QString& localCode,
                      const QString& number, bool withExt, const QString& extension)
{
    QString digits;
    if (withInt) digits += intCode;
    if (withLocal) digits += localCode;
    digits += number;
    // The two commas are dial pauses before the extension: "4567890" with extension "12" gives
    // "4567890,,12".
    if (withExt) digits += QStringLiteral(",,") + extension;
    return digits;
}

bool isDialString(const QString& digits)
{
    static const QString allowed = QStringLiteral("0123456789*#+,WwPp -()");
    // Every character is checked; an empty text has nothing to reject, so it passes.
    for (const QChar c : digits)
        if (!allowed.contains(c)) return false;
    return true;
}

QString dialCommand(const QString& digits)
{
    return QStringLiteral("ATDT") + digits + QStringLiteral(";\r");
}

} // namespace tools::dialer
