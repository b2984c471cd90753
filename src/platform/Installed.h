#pragma once

#include <QtGlobal>
#include <typeinfo>
#include <utility>

// Holds a process-wide object and makes it the one `T::shared()` returns while it
// lives. The application delegate holds the program's, in the order they depend on one
// another; a test without a delegate holds the ones it reaches the same way. A later
// holder stands in for an earlier one until it goes (holders go in reverse order).
template <class T> class Installed {
public:
    template <class... Args>
    explicit Installed(Args&&... args)
        : m_object(std::forward<Args>(args)...), m_previous(std::exchange(slot(), &m_object)) {}
    ~Installed() { slot() = m_previous; }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

    T& operator*() { return m_object; }
    T* operator->() { return &m_object; }
    T* get() { return &m_object; }

    // The installed object; a fault when there is none.
    static T& instance() {
        if (!slot())
            qFatal("No %s installed", typeid(T).name());
        return *slot();
    }
    static bool isInstalled() { return slot() != nullptr; }

private:
    static T*& slot() {
        static T* installed = nullptr;
        return installed;
    }

    T m_object;
    T* m_previous;
};
