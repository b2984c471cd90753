#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

// Named notifications on one default centre. A post reaches every observer of that
// name at once, in the order they were added; an observer goes away with its context.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using Token = quint64;

    static NotificationCenter& defaultCenter();

    void post(const QString& name);
    // Runs `fn` for every post of `name` while `context` lives (always, when it is null);
    // the token removes it.
    Token addObserver(const QString& name, QObject* context, std::function<void()> fn);
    void removeObserver(Token token);

signals:
    // After every post, for whoever wants to watch all names (tests, mostly).
    void posted(const QString& name);

private:
    NotificationCenter() = default;

    struct Observer {
        Token token;
        QString name;
        bool bound; // false: lives as long as the centre
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    std::vector<Observer> m_observers;
    Token m_nextToken = 1;
};
