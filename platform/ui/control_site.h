// Control hosting: what a host window gives the controls of the control libraries (the property bag
// it keeps their properties in, its own properties read by name, the Tab keystroke sent on a user's
// behalf).
#pragma once

#include <QVariant>
#include <QVariantMap>

class QWidget;

namespace platform::ui {

// The key/value store in which a host window keeps a control's properties between runs. A value equal
// to its default is not written, and a missing key reads as the default given at the point of reading,
// so a stored window holds only what differs from a new control.
class PropertyBag
{
public:
    QVariant readProperty(const QString& name, const QVariant& defaultValue = {}) const
    {
        return m_values.value(name, defaultValue);
    }
    void writeProperty(const QString& name, const QVariant& value, const QVariant& defaultValue = {})
    {
        if (defaultValue.isValid() && value == defaultValue)
            m_values.remove(name);
        else
            m_values.insert(name, value);
    }
    bool contains(const QString& name) const { return m_values.contains(name); }
    const QVariantMap& values() const { return m_values; }
    void setValues(const QVariantMap& values) { m_values = values; }

private:
    QVariantMap m_values;
};

// Sends a Tab keystroke to the widget that has the focus and returns once it has been processed: the
// focus has moved on and the control left has run its leaving code. Nothing happens when no widget of
// this application has the focus.
void sendTabKeystroke();

// A property of the window that holds `control`, read by name at run time as a control reads its
// host's: a Form answers "RightToLeft" with its own flag; any window answers the Qt properties
// (declared or dynamic) it has. A window without the property raises error 438 naming it.
QVariant hostWindowProperty(const QWidget* control, const char* name);

} // namespace platform::ui
