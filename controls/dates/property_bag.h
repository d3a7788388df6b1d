// PropertyBag: the key/value store in which a host window keeps a control's properties between runs.
#pragma once

#include <QVariant>
#include <QVariantMap>

namespace dates {

// A value equal to its default is not written, and a missing key reads as the default given at the
// point of reading, so a stored form holds only what differs from a new control.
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

} // namespace dates
