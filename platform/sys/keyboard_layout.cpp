// The in-process keyboard layout stand-in.
#include "platform/sys/keyboard_layout.h"

#include <QLocale>
#include <QMutex>
#include <QRegularExpression>

namespace platform {

namespace {

// The process-wide layout state; reset() replaces it with a fresh one, so active is "" again and
// installed is back to Arabic and English.
struct State
{
    QString active; // "" until activated
    QStringList installed{QLatin1String(KeyboardLayouts::Arabic), QLatin1String(KeyboardLayouts::English)};
};

QMutex& stateMutex()
{
    static QMutex m;
    return m;
}

State& state()
{
    static State s;
    return s;
}

} // namespace

bool KeyboardLayouts::isValidId(const QString& layoutId)
{
    // Anchored, so exactly eight hex characters match: "00000401" passes, while "401" and
    // "0x000401" fail.
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{8}$"));
    return re.match(layoutId).hasMatch();
}

QString KeyboardLayouts::active()
{
    QMutexLocker lock(&stateMutex());
    // Until activate() succeeds, the answer follows the system locale on every call and is not
    // stored.
    if (!state().active.isEmpty()) return state().active;
    return QLocale::system().language() == QLocale::Arabic ? QLatin1String(Arabic) : QLatin1String(English);
}

bool KeyboardLayouts::activate(const QString& layoutId)
{
    if (!isValidId(layoutId)) return false;
    // Identifiers are stored and compared upper-cased, so "0000040a" matches an installed
    // "0000040A"; setInstalled upper-cases too.
    const QString id = layoutId.toUpper();
    {
        QMutexLocker lock(&stateMutex());
        if (!state().installed.contains(id)) return false;
        state().active = id;
    }
    // The lock is released first because active() takes the same non-recursive mutex.
    return active() == id;
}

QStringList KeyboardLayouts::installed()
{
    QMutexLocker lock(&stateMutex());
    return state().installed;
}

void KeyboardLayouts::setInstalled(const QStringList& layoutIds)
{
    QMutexLocker lock(&stateMutex());
    state().installed.clear();
    // Malformed identifiers are dropped without notice; duplicates are kept.
    for (const QString& id : layoutIds)
        if (isValidId(id)) state().installed << id.toUpper();
}

void KeyboardLayouts::reset()
{
    QMutexLocker lock(&stateMutex());
    state() = State{};
}

} // namespace platform
