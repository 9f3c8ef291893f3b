#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>

// What every OnceLookup shares: the signal it settles with.
class OnceLookupBase : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool isLoaded() const { return m_loaded; }
    // The failure's message once it failed; empty while loading or answered.
    QString error() const { return m_errorText; }

signals:
    // The lookup answered or failed; it happens once.
    void settled();

protected:
    // Resumes, once settled, a read that waits for the run under way.
    struct Settling {
        OnceLookupBase* lookup;
        bool await_ready() const noexcept { return lookup->m_loaded; }
        void await_suspend(std::coroutine_handle<> waiting) { lookup->m_waiting.append(waiting); }
        void await_resume() const noexcept {}
    };
    // Marks the answer in, announces it and wakes the waiting reads.
    void settle();

    QList<std::coroutine_handle<>> m_waiting;
    bool m_started = false;
    bool m_loaded = false;
    std::exception_ptr m_error;
    QString m_errorText;
};

// A read run once, on its first use, whose answer or failure is kept for the
// life of the object: later reads get it without asking again, and reads
// made while it runs wait for the same run.
template <class T> class OnceLookup : public OnceLookupBase {
public:
    using Load = std::function<QCoro::Task<T>()>;

    explicit OnceLookup(Load load, QObject* parent = nullptr)
        : OnceLookupBase(parent)
        , m_load(std::move(load)) {}

    // The answer, after settled() and when it did not fail.
    const std::optional<T>& value() const { return m_value; }

    // Starts the read unless it ran; what a screen calls to show the answer
    // once settled() comes.
    void load() {
        if (!m_started)
            run();
    }

    // The answer; rethrows the failure.
    QCoro::Task<T> get() {
        load();
        co_await Settling{this};
        if (m_error)
            std::rethrow_exception(m_error);
        // A copy: co_return of a member would move out of it.
        T answer = *m_value;
        co_return answer;
    }

private:
    QCoro::Task<void> run() {
        m_started = true;
        QPointer<OnceLookupBase> self(this);
        std::optional<T> answer;
        std::exception_ptr error;
        QString errorText;
        try {
            auto task = m_load();
            T result = co_await task;
            answer = std::move(result);
        } catch (const std::exception& e) {
            error = std::current_exception();
            errorText = QString::fromUtf8(e.what());
        } catch (...) {
            error = std::current_exception();
            errorText = QStringLiteral("unknown error");
        }
        if (!self)
            co_return;
        m_value = std::move(answer);
        m_error = error;
        m_errorText = errorText;
        settle();
    }

    Load m_load;
    std::optional<T> m_value;
};
