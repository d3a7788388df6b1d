// The calculator's four-function engine, driven by key characters and knowing no window.
#pragma once

#include <QChar>
#include <QString>

namespace abacus {

// The keypad in key order: key i carries character i of this text; "«" is the backspace key.
inline const QString KeyChars = QStringLiteral("789/456*123-0.%+C\u00AB=");
inline constexpr int KeyCount = 19;

// The key that a typed character presses, or -1 when the character presses none
// (digits and operators as themselves, C/c/Escape clear, Backspace, Enter and "=").
int keyForTyped(QChar typed);

class CalcEngine
{
public:
    // Acts on key `index` of KeyChars; an index outside the keypad does nothing.
    void DoKey(int index);
    // Acts on a key by its character ("0".."9", ".", "+", "-", "*", "/", "%", "C", "«", "=").
    void pressKey(QChar keyChar);

    void EnterChar(QChar c);
    void BackSpace();
    void OperatorKey(QChar op);
    void PercentKey();
    void ClearKey();
    void EqualsKey();
    void ClearState();

    // The four operations; "/" by 0 gives 0, as does a result beyond the range of a double.
    static double Calc(double first, double second, QChar op);
    // The short text of a number as the display shows it: no separators, up to 15 significant
    // digits, exponent form for very large or small values.
    static QString numberText(double value);

    QString display() const { return m_display; }
    QString entry() const { return m_entry; }
    QChar pendingOp() const { return m_pendingOp; }
    double accumulator() const { return m_accumulator; }

private:
    double displayValue() const;
    void ShowValue(const QString& text) { m_display = text; }

    double m_accumulator = 0;
    double m_operand = 0;
    QChar m_pendingOp; // null when no operator waits
    QString m_display = QStringLiteral("0");
    // The number being typed; it starts as the display's first text, so the first digit replaces it.
    QString m_entry = QStringLiteral("0");
};

} // namespace abacus
