#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <iterator>
#include <memory>

template <class Draft> class FormDrafts;

// A form's draft as a form holds it. It was made for this form (`fresh`:
// the form starts it, filling its defaults or reading the stored document it
// edits) or was already held by another form, and is shown as it is.
template <class Draft> class HeldDraft {
public:
    Draft* get() const { return m_draft.get(); }
    Draft* operator->() const { return m_draft.get(); }
    Draft& operator*() const { return *m_draft; }
    bool fresh() const { return m_fresh; }
    // Its feature forgets it (a save ended it): the next form opened starts
    // clean, while this one shows it until it goes.
    void drop() const {
        if (m_drop)
            m_drop();
    }

private:
    friend class FormDrafts<Draft>;

    std::shared_ptr<Draft> m_draft;
    bool m_fresh = false;
    std::function<void()> m_drop;
};

// The drafts of one form that its feature keeps, one per key (the id of the
// document edited, empty for a new one), so that a form built again beside
// the one it replaces (a language switch builds every open page again) shows
// what was typed. A draft lasts while a form holds it: when the last form
// holding it goes (left by its back arrow, or with every page at sign-out) or
// a save drops it, the next opening starts clean.
template <class Draft> class FormDrafts {
public:
    // The draft held under `key`, else a new one from `make`.
    HeldDraft<Draft> hold(const QString& key, const std::function<std::unique_ptr<Draft>()>& make) {
        HeldDraft<Draft> held;
        held.m_draft = m_drafts.value(key).lock();
        if (!held.m_draft) {
            for (auto entry = m_drafts.begin(); entry != m_drafts.end();)
                entry = entry->expired() ? m_drafts.erase(entry) : std::next(entry);
            held.m_draft = std::shared_ptr<Draft>(make());
            held.m_fresh = true;
            m_drafts.insert(key, held.m_draft);
        }
        held.m_drop = [this, key, draft = std::weak_ptr<Draft>(held.m_draft)] {
            if (m_drafts.contains(key) && m_drafts.value(key).lock() == draft.lock())
                m_drafts.remove(key);
        };
        return held;
    }

private:
    QHash<QString, std::weak_ptr<Draft>> m_drafts;
};
