// The dialer's rules that need no window: the dialled digits, which characters a dial string may
// hold, and the modem commands.
#pragma once

#include <QString>

namespace tools::dialer {

// The serial line the modem is driven at.
inline const QString LineSettings = QStringLiteral("300,N,8,1");
// Hangs the modem up, so the call goes on on the handset.
inline const QString HangUpCommand = QStringLiteral("ATH\r");
// What the modem answers once it has dialled.
inline const QString ModemAnswer = QStringLiteral("OK");

// The international and local codes when their boxes are ticked, the number, then ",," and the
// extension when its box is ticked; nothing put between them.
QString dialledDigits(bool withInt, const QString& intCode, bool withLocal, const QString& localCode,
                      const QString& number, bool withExt, const QString& extension);

// Whether the text holds only what a modem's dial string may: digits, "*", "#", "+", ",", "W",
// "P" (either case), the blank, "-", "(" and ")". Anything else (a carriage return, ";", letters)
// would let a number from the data file send modem commands of its own.
bool isDialString(const QString& digits);

// Tone dialling that returns to command mode after dialling: "ATDT" digits ";" and a carriage
// return.
QString dialCommand(const QString& digits);

} // namespace tools::dialer
