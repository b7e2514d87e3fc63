#pragma once

#include <QObject>
#include <QPointer>

// A weak back-reference to a delegate interface. When the object behind the interface is a QObject,
// the reference empties by itself once that object is destroyed, so a late reply or a delayed step
// finds nothing to call instead of freed memory. Other objects are referenced plainly and must
// outlive their users.
template <typename Interface>
class WeakDelegate final
{
public:
    WeakDelegate() = default;

    void reset(Interface *target)
    {
        m_target = target;
        m_object = dynamic_cast<QObject *>(target);
        m_tracked = !m_object.isNull();
    }

    Interface *get() const { return m_tracked && m_object.isNull() ? nullptr : m_target; }

private:
    Interface *m_target = nullptr;
    QPointer<QObject> m_object;
    bool m_tracked = false;
};
