#pragma once

#include <QList>
#include <QObject>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

// An asynchronous stream of elements, buffered without limit, with one consumer on
// the main thread. The producer yields and finishes; the consumer awaits `next()`
// (none once the stream has ended and its buffer is drained) and may cancel. The end
// handler runs exactly once, at the first of: finish, cancel, or destruction.
//
// A waiting consumer is resumed from the event loop, never inside `yield` or
// `finish`, so a producer is never re-entered by its consumer.
template <typename T> class BatchStream {
public:
    BatchStream() = default;
    ~BatchStream() { terminate(); }
    BatchStream(const BatchStream&) = delete;
    BatchStream& operator=(const BatchStream&) = delete;

    void setOnTermination(std::function<void()> handler) { m_onTermination = std::move(handler); }

    void yield(T element) {
        if (m_finished)
            return;
        m_buffer.append(std::move(element));
        wake();
    }

    // Ends the stream; what is buffered is still delivered.
    void finish() {
        if (m_finished)
            return;
        m_finished = true;
        wake();
        terminate();
    }

    // The consumer stops: the buffer is dropped and the stream ends.
    void cancel() {
        m_buffer.clear();
        finish();
    }

    bool isFinished() const { return m_finished; }

    struct Awaiter {
        BatchStream* stream;
        bool await_ready() const noexcept {
            return !stream->m_buffer.isEmpty() || stream->m_finished;
        }
        void await_suspend(std::coroutine_handle<> handle) noexcept { stream->m_waiter = handle; }
        std::optional<T> await_resume() {
            if (stream->m_buffer.isEmpty())
                return std::nullopt;
            return stream->m_buffer.takeFirst();
        }
    };
    // The next element, or none when the stream has ended.
    Awaiter next() { return Awaiter{this}; }

private:
    void wake() {
        if (!m_waiter)
            return;
        const std::coroutine_handle<> handle = std::exchange(m_waiter, {});
        QMetaObject::invokeMethod(
            &m_context, [handle] { handle.resume(); }, Qt::QueuedConnection);
    }

    void terminate() {
        if (m_terminated)
            return;
        m_terminated = true;
        if (auto handler = std::exchange(m_onTermination, {}))
            handler();
    }

    QList<T> m_buffer;
    bool m_finished = false;
    bool m_terminated = false;
    std::coroutine_handle<> m_waiter;
    std::function<void()> m_onTermination;
    QObject m_context; // queued resumptions die with the stream
};
