/*
 * Keeps an ordered list of observers, each with a token, a name, a callback and an optional
 * context held by QPointer. addObserver appends an observer and ties the context's destruction to
 * removeObserver. post runs the matching callbacks found by token, then emits posted.
 */
#include "platform/NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::post(const QString& name) {
    // Observers may add or remove observers while they run; work on a snapshot and
    // skip the ones removed meanwhile.
    std::vector<Token> tokens;
    for (const Observer& o : m_observers)
        if (o.name == name)
            tokens.push_back(o.token);
    for (Token token : tokens) {
        auto it = std::find_if(m_observers.begin(), m_observers.end(),
                               [token](const Observer& o) { return o.token == token; });
        if (it == m_observers.end())
            continue;
        // A bound observer whose context is already gone is dropped here rather than called.
        if (it->bound && !it->context) {
            m_observers.erase(it);
            continue;
        }
        // The callback is copied because it may add or remove observers, which can move the
        // vector's elements and invalidate it.
        const std::function<void()> fn = it->fn;
        fn();
    }
    emit posted(name);
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, QObject* context,
                                                          std::function<void()> fn) {
    // Tokens start at 1 and only grow, so a removed observer's token is not handed out again.
    const Token token = m_nextToken++;
    m_observers.push_back(Observer{token, name, context != nullptr, context, std::move(fn)});
    if (context)
        connect(context, &QObject::destroyed, this, [this, token] { removeObserver(token); });
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    std::erase_if(m_observers, [token](const Observer& o) { return o.token == token; });
}
