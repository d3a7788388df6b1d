// The calculator's engine: typing numbers, the operators, percent, equals and clear.
#include "abacus/calc_engine.h"

#include "platform/core/conversions.h"

#include <cmath>

namespace abacus {

int keyForTyped(QChar typed)
{
    const char16_t c = typed.unicode();
    if (c == u'c' || c == 27) return int(KeyChars.indexOf(u'C'));
    if (c == 8) return int(KeyChars.indexOf(u'\u00AB'));
    if (c == 13) return int(KeyChars.indexOf(u'='));
    // The backspace key's own character is no typed key: only Backspace reaches it.
    if (c == u'\u00AB') return -1;
    return int(KeyChars.indexOf(typed));
}

void CalcEngine::DoKey(int index)
{
    if (index < 0 || index >= KeyCount) return;
    pressKey(KeyChars.at(index));
}

void CalcEngine::pressKey(QChar keyChar)
{
    const char16_t c = keyChar.unicode();
    if ((c >= u'0' && c <= u'9') || c == u'.')
        EnterChar(keyChar);
    else if (c == u'+' || c == u'-' || c == u'*' || c == u'/')
        OperatorKey(keyChar);
    else if (c == u'%')
        PercentKey();
    else if (c == u'C')
        ClearKey();
    else if (c == u'\u00AB')
        BackSpace();
    else if (c == u'=')
        EqualsKey();
}

double CalcEngine::displayValue() const
{
    // An entry too long for a double reads as 0 rather than carrying infinity into the sums.
    const double v = platform::Val(m_display);
    return std::isfinite(v) ? v : 0.0;
}

void CalcEngine::EnterChar(QChar c)
{
    // A "0" typed while no number is being typed starts the entry "0" like any other digit, so
    // that "5 + 0 =" adds nothing instead of reusing the displayed 5.
    if (c == u'.') {
        if (m_entry.contains(u'.')) return;
        if (platform::Val(m_entry) == 0) m_entry = QStringLiteral("0");
    } else if (m_entry == QLatin1String("0")) {
        m_entry.clear();
    }
    m_entry.append(c);
    ShowValue(m_entry);
}

void CalcEngine::BackSpace()
{
    if (!m_entry.isEmpty()) m_entry.chop(1);
    if (m_entry.isEmpty() || m_entry == QLatin1String("0")) m_entry = QStringLiteral("0");
    ShowValue(m_entry);
}

void CalcEngine::OperatorKey(QChar op)
{
    if (m_pendingOp.isNull()) {
        m_accumulator = displayValue();
        m_pendingOp = op;
        m_entry.clear();
    } else {
        const bool replaceOnly = m_entry.isEmpty() && op != m_pendingOp && op != u'=';
        if (!replaceOnly) {
            m_operand = displayValue();
            m_accumulator = platform::roundDecimal(Calc(m_accumulator, m_operand, m_pendingOp), 2);
            m_operand = 0;
            m_entry.clear();
        }
        m_pendingOp = op;
    }
    ShowValue(numberText(m_accumulator));
}

void CalcEngine::PercentKey()
{
    if (m_pendingOp.isNull()) {
        m_accumulator = 0;
    } else {
        m_operand = displayValue();
        const double part = m_operand / 100;
        switch (m_pendingOp.unicode()) {
        case u'+':
            m_accumulator = m_accumulator + part;
            break;
        case u'-':
            m_accumulator = m_accumulator - part;
            break;
        case u'*':
            m_accumulator = m_accumulator * part;
            break;
        case u'/':
            m_accumulator = Calc(m_accumulator, part, u'/');
            break;
        default:
            break;
        }
        if (!std::isfinite(m_accumulator)) m_accumulator = 0;
        m_operand = 0;
        m_pendingOp = QChar();
    }
    ShowValue(numberText(m_accumulator));
    m_entry.clear();
}

void CalcEngine::ClearKey()
{
    ClearState();
    ShowValue(QStringLiteral("0"));
}

void CalcEngine::EqualsKey()
{
    OperatorKey(u'=');
    ClearState();
}

void CalcEngine::ClearState()
{
    m_accumulator = 0;
    m_operand = 0;
    m_pendingOp = QChar();
    m_entry.clear();
}

double CalcEngine::Calc(double first, double second, QChar op)
{
    double r = 0;
    switch (op.unicode()) {
    case u'+':
        r = first + second;
        break;
    case u'-':
        r = first - second;
        break;
    case u'*':
        r = first * second;
        break;
    // Division by 0 shows 0 without a message; a negative divisor divides like any other.
    case u'/':
        r = second != 0 ? first / second : 0;
        break;
    default:
        r = 0;
        break;
    }
    // A result beyond the range of a double would show as "inf": count it as 0 like a division
    // by 0 rather than carry it into the next sum.
    return std::isfinite(r) ? r : 0.0;
}

QString CalcEngine::numberText(double value)
{
    return platform::CStr(platform::Variant(value));
}

} // namespace abacus
