#pragma once

#include <QObject>
#include <optional>

// Which part of the launcher holds the keyboard: its search field or its list.
enum class FocusArea { search, results };

// The launcher's one focus state, shared by every screen it shows: each screen moves
// keyboard focus to its field or list when the state names it, and writes the state
// back when the user moves focus by other means (a click).
class FocusState : public QObject {
    Q_OBJECT
public:
    explicit FocusState(QObject* parent = nullptr) : QObject(parent) {}

    std::optional<FocusArea> value() const { return m_value; }
    void setValue(std::optional<FocusArea> value) {
        if (m_value == value)
            return;
        m_value = value;
        emit changed();
    }
    bool is(FocusArea area) const { return m_value == area; }

signals:
    void changed();

private:
    std::optional<FocusArea> m_value;
};
