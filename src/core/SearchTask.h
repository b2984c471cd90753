#pragma once

#include <QMap>
#include <functional>
#include <memory>

// The handle of a running search. Copies share one state: cancelling any copy
// cancels the search, which checks the flag at each of its awaits. Callbacks added
// with `onCancel` run, once, at the moment of cancelling (they wake a waiting
// search so that it stops at once).
class SearchTask {
public:
    SearchTask() : m_state(std::make_shared<State>()) {}

    void cancel() const {
        if (m_state->cancelled)
            return;
        m_state->cancelled = true;
        const auto callbacks = std::exchange(m_state->callbacks, {});
        for (const auto& callback : callbacks)
            callback();
    }
    bool isCancelled() const { return m_state->cancelled; }

    // Set by the search when it has called its completion.
    bool isFinished() const { return m_state->finished; }
    void markFinished() const { m_state->finished = true; }

    int onCancel(std::function<void()> callback) const {
        const int id = ++m_state->nextId;
        m_state->callbacks.insert(id, std::move(callback));
        return id;
    }
    void removeOnCancel(int id) const { m_state->callbacks.remove(id); }

    bool operator==(const SearchTask& other) const { return m_state == other.m_state; }

private:
    struct State {
        bool cancelled = false;
        bool finished = false;
        int nextId = 0;
        QMap<int, std::function<void()>> callbacks;
    };
    std::shared_ptr<State> m_state;
};
