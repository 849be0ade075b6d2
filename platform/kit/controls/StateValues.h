#pragma once
// Values a control keeps per state, with the fallback every control uses: a
// combined state falls back to selected, then highlighted, then disabled,
// and every state to normal.
#include "platform/kit/controls/Control.h"

#include <QMap>

namespace kit {

template <class T>
class StateValues
{
public:
    using Present = bool (*)(const T&);
    explicit StateValues(Present present) : m_present(present) {}

    void set(ControlStates state, const T& value) { m_values.insert(state, value); }
    // Set for exactly this state (a default value when none).
    T exact(ControlStates state) const { return m_values.value(state); }
    bool has(ControlStates state) const
    {
        auto it = m_values.find(state);
        return it != m_values.end() && m_present(*it);
    }
    T resolve(ControlStates s) const
    {
        for (ControlStates key : {s, ControlStates(StateSelected), ControlStates(StateHighlighted),
                                  ControlStates(StateDisabled)}) {
            if (key != s && !(s & key))
                continue;
            if (has(key))
                return m_values.value(key);
        }
        return m_values.value(StateNormal);
    }

private:
    QMap<ControlStates, T> m_values;
    Present m_present;
};

} // namespace kit
